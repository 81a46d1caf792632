#include "quorvix/plugin_api/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api::json {

namespace {

auto key_less = [](const Object::Member& member, std::string_view key) {
  return std::string_view(member.first) < key;
};

}  // namespace

void write_string_to(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    bool runner_command = byte == '#' && plugin_api::text::starts_runner_command_anywhere(text.substr(i));
    if (byte >= 0x20 && byte != '"' && byte != '\\' && !runner_command) continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
  }
  out.append(text.substr(run));
  out += '"';
}

namespace {

void write_scalar(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null: out += "null"; break;
    case Value::Kind::boolean: out += value.as_bool() ? "true" : "false"; break;
    case Value::Kind::unsigned_integer: out += std::to_string(value.as_unsigned()); break;
    case Value::Kind::negative_integer: out += std::to_string(value.as_negative()); break;
    case Value::Kind::floating: out += float_text(value.as_float()); break;
    case Value::Kind::string: write_string_to(out, value.as_string()); break;
    case Value::Kind::array:
    case Value::Kind::object: break;
  }
}

}  // namespace

void write_compact_to(std::string& out, const Value& value) {
  if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Value& element : value.as_array()) {
      if (!first) out += ',';
      first = false;
      write_compact_to(out, element);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.as_object()) {
      if (!first) out += ',';
      first = false;
      write_string_to(out, key);
      out += ':';
      write_compact_to(out, member);
    }
    out += '}';
  } else {
    write_scalar(out, value);
  }
}

namespace {

void newline(std::string& out, std::size_t depth) {
  out += '\n';
  out.append(depth * 2, ' ');
}

}  // namespace

void write_indented_to(std::string& out, const Value& value, std::size_t depth) {
  if (value.is_array()) {
    const Array& elements = value.as_array();
    if (elements.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (i != 0) out += ',';
      newline(out, depth + 1);
      write_indented_to(out, elements[i], depth + 1);
    }
    newline(out, depth);
    out += ']';
  } else if (value.is_object()) {
    const Object& members = value.as_object();
    if (members.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, member] : members) {
      if (!first) out += ',';
      first = false;
      newline(out, depth + 1);
      write_string_to(out, key);
      out += ": ";
      write_indented_to(out, member, depth + 1);
    }
    newline(out, depth);
    out += '}';
  } else {
    write_scalar(out, value);
  }
}

void Object::set(std::string key, Value value) {
  // Writers mostly insert in key order, so try the end first.
  if (members_.empty() || members_.back().first < key) {
    members_.emplace_back(std::move(key), std::move(value));
    return;
  }
  auto it = std::lower_bound(members_.begin(), members_.end(), std::string_view(key), key_less);
  if (it != members_.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    members_.emplace(it, std::move(key), std::move(value));
  }
}

const Value* Object::find(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  return it != members_.end() && it->first == key ? &it->second : nullptr;
}

Value* Object::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Object*>(this)->find(key));
}

bool Object::erase(std::string_view key) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  if (it == members_.end() || it->first != key) return false;
  members_.erase(it);
  return true;
}

Value Value::boolean(bool flag) {
  Value value;
  value.data_ = flag;
  return value;
}

Value Value::integer(std::int64_t number) {
  if (number >= 0) return unsigned_integer(static_cast<std::uint64_t>(number));
  Value value;
  value.data_ = number;
  return value;
}

Value Value::unsigned_integer(std::uint64_t number) {
  Value value;
  value.data_ = number;
  return value;
}

Value Value::floating(double number) {
  Value value;
  if (std::isfinite(number)) value.data_ = number;
  return value;
}

double Value::to_double() const {
  switch (kind()) {
    case Kind::unsigned_integer: return static_cast<double>(as_unsigned());
    case Kind::negative_integer: return static_cast<double>(as_negative());
    default: return as_float();
  }
}

std::string float_text(double number) {
  // The shortest digits come from the scientific form; the layout is chosen here, as JavaScript
  // does: plain notation for decimal exponents from -7 (exclusive) to 21 (exclusive).
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (result.ec != std::errc() || !std::isfinite(number)) return std::string(scientific);
  std::size_t e = scientific.find('e');
  std::string sign = scientific.front() == '-' ? "-" : "";
  std::string digits;
  for (char c : scientific.substr(sign.size(), e - sign.size())) {
    if (c != '.') digits += c;
  }
  int exponent = std::stoi(std::string(scientific.substr(e + 1)));
  if (exponent >= 21 || exponent <= -7) {
    std::string mantissa = digits.size() > 1 ? fmt::format("{}.{}", digits.front(), digits.substr(1)) : digits;
    return fmt::format("{}{}e{}{}", sign, mantissa, exponent > 0 ? "+" : "", exponent);
  }
  if (exponent < 0) {
    return fmt::format("{}0.{}{}", sign, std::string(static_cast<std::size_t>(-exponent - 1), '0'), digits);
  }
  auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return fmt::format("{}{}{}.0", sign, digits, std::string(whole - digits.size(), '0'));
  return fmt::format("{}{}.{}", sign, digits.substr(0, whole), digits.substr(whole));
}

std::string write_compact(const Value& value) {
  std::string out;
  write_compact_to(out, value);
  return out;
}

std::string write_indented(const Value& value) {
  std::string out;
  write_indented_to(out, value, 0);
  return out;
}

}  // namespace quorvix::plugin_api::json
