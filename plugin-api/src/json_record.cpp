/*
 * Reads typed fields out of parsed Values and writes them back. Each *_from_value reader checks
 * the Value's kind and range and throws a ReadError built by fail; the message follows the
 * "invalid type: …, expected …" pattern and the error carries the offending Value. LocatedDocument
 * parses text while recording each value's start offset. rethrow_located finds the failing Value's
 * preorder index with walk_index, which walks in the order the parser recorded, and rethrows the
 * message with a line and column. The put_* writers set one key each, writing null for an absent
 * optional.
 */
#include "quorvix/plugin_api/json_record.hpp"

#include <fmt/format.h>

#include "json_parser.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api::json {

// Names the found value for error messages: a float goes through float_text, and containers are
// named only by kind, as sequence or map.
std::string found_text(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return fmt::format("boolean `{}`", value.as_bool());
    case Value::Kind::unsigned_integer: return fmt::format("integer `{}`", value.as_unsigned());
    case Value::Kind::negative_integer: return fmt::format("integer `{}`", value.as_negative());
    case Value::Kind::floating: return fmt::format("floating point `{}`", float_text(value.as_float()));
    // The text's debugging form, as the configuration reader shows a found string too.
    case Value::Kind::string: return "string " + text::debug_quoted(value.as_string());
    case Value::Kind::array: return "sequence";
    case Value::Kind::object: return "map";
  }
  // Reached only when the kind is none of the listed ones.
  return {};
}

// Lists the accepted names: none gives "nothing", one gives "`a`", two give "`a` or `b`", and
// three or more give "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names) {
  if (names.empty()) return "nothing";
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) text += ", ";
    text += fmt::format("`{}`", names[i]);
  }
  return text;
}

// The Value passed as at is what rethrow_located later looks up by address to place the error.
void fail(std::string message, const Value& at) { throw ReadError(std::move(message), at); }

void fail_invalid_type(const Value& found, std::string_view expected) {
  fail(fmt::format("invalid type: {}, expected {}", found_text(found), expected), found);
}

void fail_invalid_value(const Value& found, std::string_view expected) {
  fail(fmt::format("invalid value: {}, expected {}", found_text(found), expected), found);
}

void fail_invalid_length(std::size_t length, std::string_view expected, const Value& at) {
  fail(fmt::format("invalid length {}, expected {}", length, expected), at);
}

void fail_missing_field(std::string_view key, const Value& at) {
  fail(fmt::format("missing field `{}`", key), at);
}

void fail_unknown_variant(std::string_view name, std::span<const std::string_view> names, const Value& at) {
  fail(fmt::format("unknown variant `{}`, expected {}", name, expected_names(names)), at);
}

std::string string_from_value(const Value& value) {
  if (!value.is_string()) fail_invalid_type(value, "a string");
  return value.as_string();
}

bool bool_from_value(const Value& value) {
  if (!value.is_bool()) fail_invalid_type(value, "a boolean");
  return value.as_bool();
}

std::uint32_t u32_from_value(const Value& value) {
  if (!value.is_integer()) fail_invalid_type(value, "u32");
  // A negative integer has the right type but the wrong value. The kind test comes first, so
  // as_unsigned is never read from a negative integer. 4294967296 fails here while 4294967295
  // passes.
  if (value.kind() == Value::Kind::negative_integer || value.as_unsigned() > 0xFFFFFFFFu) {
    fail_invalid_value(value, "u32");
  }
  return static_cast<std::uint32_t>(value.as_unsigned());
}

std::uint64_t u64_from_value(const Value& value) {
  if (!value.is_integer()) fail_invalid_type(value, "u64");
  if (value.kind() == Value::Kind::negative_integer) fail_invalid_value(value, "u64");
  return value.as_unsigned();
}

double f64_from_value(const Value& value) {
  // Any number kind is accepted and widened through to_double, so an integer such as 3 reads as
  // 3.0.
  if (!value.is_number()) fail_invalid_type(value, "f64");
  return value.to_double();
}

std::vector<std::string> string_list_from_value(const Value& value) {
  return list_from_value(value, string_from_value);
}

std::optional<std::string> optional_string_from_value(const Value& value) {
  return optional_from_value(value, string_from_value);
}

std::optional<bool> optional_bool_from_value(const Value& value) {
  return optional_from_value(value, bool_from_value);
}

// Accepts a unit variant either as a bare string or as a one-key map whose value is null, and
// returns the name's index in names. With names a, b: "b" and {"b":null} give 1, {"b":1} fails on
// the 1 as not unit, and {} fails as not having a single key.
std::size_t variant_from_value(const Value& value, std::span<const std::string_view> names) {
  auto index_of = [&](const std::string& name, const Value& at) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    fail_unknown_variant(name, names, at);
  };
  if (value.is_string()) return index_of(value.as_string(), value);
  if (value.is_object()) {
    const Object& object = value.as_object();
    if (object.size() != 1) fail_invalid_value(value, "map with a single key");
    const auto& [name, content] = *object.begin();
    std::size_t index = index_of(name, value);
    if (!content.is_null()) fail_invalid_type(content, "unit");
    return index;
  }
  fail_invalid_type(value, "string or map");
}

// Parsing with the offsets vector makes repeated keys errors and fills offsets_ for
// rethrow_located.
LocatedDocument::LocatedDocument(std::string_view text)
    : text_(text), root_(Parser(text, &offsets_).parse_document()) {}

namespace {

// The number of the value in a depth-first walk (members in key order), or false when absent.
bool walk_index(const Value& value, const Value* target, std::size_t& index) {
  // The target is matched by address, so only Values inside this tree are found. index counts the
  // values before it in preorder: for {"a":[1]} the root is 0, the array 1 and the 1 is 2,
  // matching the parser's pushes.
  if (&value == target) return true;
  ++index;
  if (value.is_array()) {
    for (const Value& element : value.as_array()) {
      if (walk_index(element, target, index)) return true;
    }
  } else if (value.is_object()) {
    for (const auto& member : value.as_object()) {
      if (walk_index(member.second, target, index)) return true;
    }
  }
  return false;
}

}  // namespace

void LocatedDocument::rethrow_located(const ReadError& error) const {
  std::size_t index = 0;
  std::size_t offset = text_.size();
  // A Value not found in the tree, or an index past the recorded offsets, falls back to the end of
  // the text, which names the last character.
  if (walk_index(root_, error.at(), index) && index < offsets_.size()) offset = offsets_[index];
  Error located(error.message() + position_text(text_, offset));
  throw located;
}

void put_string_field(Object& object, std::string key, std::string value) {
  object.set(std::move(key), Value(std::move(value)));
}

void put_str_field(Object& object, std::string key, std::string_view value) {
  object.set(std::move(key), Value(value));
}

void put_optional_string_field(Object& object, std::string key, const std::optional<std::string>& value) {
  // An absent optional is written as null rather than left out.
  object.set(std::move(key), value ? Value(*value) : Value());
}

void put_bool_field(Object& object, std::string key, bool value) {
  object.set(std::move(key), Value::boolean(value));
}

void put_optional_bool_field(Object& object, std::string key, std::optional<bool> value) {
  object.set(std::move(key), value ? Value::boolean(*value) : Value());
}

void put_u32_field(Object& object, std::string key, std::uint32_t value) {
  object.set(std::move(key), Value::unsigned_integer(value));
}

void put_optional_u32_field(Object& object, std::string key, std::optional<std::uint32_t> value) {
  object.set(std::move(key), value ? Value::unsigned_integer(*value) : Value());
}

void put_u64_field(Object& object, std::string key, std::uint64_t value) {
  object.set(std::move(key), Value::unsigned_integer(value));
}

void put_f64_field(Object& object, std::string key, double value) {
  object.set(std::move(key), Value::floating(value));
}

void put_value_entry(Object& object, std::string key, Value value) { object.set(std::move(key), std::move(value)); }

Value value_list_to_value(const std::vector<Value>& values) { return Value(Array(values)); }

Value string_list_to_value(const std::vector<std::string>& list) {
  return list_to_value(list, [](const std::string& text) { return Value(text); });
}

namespace detail {

// Gives "struct Name", and below "struct Name with 3 elements", for messages about records.
std::string struct_text(std::string_view name) { return fmt::format("struct {}", name); }

std::string struct_length_text(std::string_view name, std::size_t n) {
  return fmt::format("struct {} with {} elements", name, n);
}

}  // namespace detail

}  // namespace quorvix::plugin_api::json
