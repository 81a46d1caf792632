/*
 * Reads JSON text into a Value tree by recursive descent. parse_document skips whitespace, reads
 * one value and rejects anything left over. parse_value dispatches on the first byte to the
 * object, array, literal, string and number readers; all of them advance the shared cursor pos_
 * over text_ and report errors through fail_at with a line and column. When an offsets vector is
 * given, each value's start offset is pushed in preorder, duplicate keys become errors, and
 * parse_object reorders the recorded offsets to follow its key-sorted members. Without one, a
 * repeated key keeps its last value.
 */
#include "json_parser.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api::json {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string position_text(std::string_view text, std::size_t offset) {
  // An offset past the end is treated as the end of the text.
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 0;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
  // The character at the offset is the one being named, so it is counted; at the end there is
  // none, and the last character read stays named.
  if (offset < text.size()) ++column;
  return fmt::format(" at line {} column {}", line, column);
}

// Appends the position to the message and throws, so no caller continues after it.
void Parser::fail_at(std::size_t offset, std::string_view message) const {
  throw Error(std::string(message) + position_text(text_, offset));
}

Value Parser::parse_document() {
  skip_whitespace();
  Value value = parse_value(0);
  skip_whitespace();
  if (!at_end()) fail_at(pos_, "trailing characters");
  return value;
}

// Only the four JSON whitespace bytes are skipped; any other byte, including a vertical tab, stops
// the scan.
void Parser::skip_whitespace() {
  while (!at_end()) {
    char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

Value Parser::parse_value(std::size_t depth) {
  if (at_end()) fail_at(pos_, "EOF while parsing a value");
  // Pushed before a container is read, so a container's offset precedes those of its children,
  // which is the same preorder that walk_index counts in.
  if (offsets_ != nullptr) offsets_->push_back(pos_);
  char c = text_[pos_];
  switch (c) {
    case '{':
    case '[':
      // depth counts the open containers above this one, and the check comes before entering, so
      // at most max_depth containers nest.
      if (depth >= max_depth) fail_at(pos_, "recursion limit exceeded");
      return c == '{' ? parse_object(depth + 1) : parse_array(depth + 1);
    case 'n':
      parse_literal("null");
      return Value();
    case 't':
      parse_literal("true");
      return Value::boolean(true);
    case 'f':
      parse_literal("false");
      return Value::boolean(false);
    case '"':
      return Value(parse_string());
    default:
      if (c == '-' || is_digit(c)) return parse_number();
      // fail_at never returns, so nothing is needed after the switch.
      fail_at(pos_, "expected value");
  }
}

// Matches the word byte by byte after its first byte has chosen it: "nul" at the end fails as EOF,
// and "nulx" fails at the x.
void Parser::parse_literal(std::string_view word) {
  for (char expected : word) {
    if (at_end()) fail_at(pos_, "EOF while parsing a value");
    if (text_[pos_] != expected) fail_at(pos_, "expected ident");
    ++pos_;
  }
}

// Entered with pos_ on the '['; parse_value has already recorded its offset.
Value Parser::parse_array(std::size_t depth) {
  ++pos_;  // [
  Array elements;
  skip_whitespace();
  // An empty array is accepted only right after the bracket; "[,]" fails as "expected value".
  if (!at_end() && text_[pos_] == ']') {
    ++pos_;
    return Value(std::move(elements));
  }
  while (true) {
    skip_whitespace();
    if (at_end()) fail_at(pos_, "EOF while parsing a list");
    elements.push_back(parse_value(depth));
    skip_whitespace();
    if (at_end()) fail_at(pos_, "EOF while parsing a list");
    char c = text_[pos_];
    if (c == ']') {
      ++pos_;
      return Value(std::move(elements));
    }
    if (c != ',') fail_at(pos_, "expected `,` or `]`");
    ++pos_;
    skip_whitespace();
    // Rejects "[1,]" at the ']' instead of reporting it as a missing value.
    if (!at_end() && text_[pos_] == ']') fail_at(pos_, "trailing comma");
  }
}

Value Parser::parse_object(std::size_t depth) {
  ++pos_;  // {
  // Holds each member's key position for duplicate errors, and the half-open range [first_offset,
  // end_offset) of the offsets its value pushed.
  struct Parsed {
    std::size_t key_offset;
    std::size_t first_offset;  // this member's range of recorded offsets
    std::size_t end_offset;
  };
  std::vector<Object::Member> members;
  std::vector<Parsed> parsed;
  skip_whitespace();
  if (!at_end() && text_[pos_] == '}') {
    ++pos_;
    return Value(Object());
  }
  while (true) {
    skip_whitespace();
    if (at_end()) fail_at(pos_, "EOF while parsing an object");
    if (text_[pos_] != '"') fail_at(pos_, "key must be a string");
    std::size_t key_offset = pos_;
    std::string key = parse_string();
    skip_whitespace();
    if (at_end()) fail_at(pos_, "EOF while parsing an object");
    if (text_[pos_] != ':') fail_at(pos_, "expected `:`");
    ++pos_;
    skip_whitespace();
    // Offsets pushed between these two reads belong to this member's value and its descendants;
    // keys push none.
    std::size_t first = offsets_ != nullptr ? offsets_->size() : 0;
    Value value = parse_value(depth);
    std::size_t end = offsets_ != nullptr ? offsets_->size() : 0;
    members.emplace_back(std::move(key), std::move(value));
    parsed.push_back({key_offset, first, end});
    skip_whitespace();
    if (at_end()) fail_at(pos_, "EOF while parsing an object");
    char c = text_[pos_];
    if (c == '}') {
      ++pos_;
      break;
    }
    if (c != ',') fail_at(pos_, "expected `,` or `}`");
    ++pos_;
    skip_whitespace();
    if (!at_end() && text_[pos_] == '}') fail_at(pos_, "trailing comma");
  }

  // order is a permutation of text positions sorted by key. The stable sort keeps equal keys in
  // text order, which both branches below rely on.
  std::vector<std::size_t> order(members.size());
  std::iota(order.begin(), order.end(), 0);
  auto by_key = [&](std::size_t a, std::size_t b) { return members[a].first < members[b].first; };
  // Text that is already in key order skips both the sort and the offset reshuffle.
  bool sorted = std::is_sorted(order.begin(), order.end(), by_key);
  if (!sorted) std::stable_sort(order.begin(), order.end(), by_key);

  Object object;
  object.members_.reserve(members.size());
  if (offsets_ != nullptr) {
    // A repeated key is an error here; report the occurrence that comes first in the text.
    std::size_t duplicate = members.size();
    // For each adjacent equal pair in sorted order, the later text index is a repeat, and the
    // smallest such index is the first repeat in the text. For {"b":1,"a":2,"b":3,"a":4} the
    // sorted order is 1,3,0,2; the pairs give 3 and 2, so "b" is reported at the key of index 2.
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (members[order[i]].first == members[order[i - 1]].first) {
        std::size_t later = std::max(order[i], order[i - 1]);
        if (duplicate == members.size() || later < duplicate) duplicate = later;
      }
    }
    if (duplicate != members.size()) {
      fail_at(parsed[duplicate].key_offset, fmt::format("duplicate field `{}`", members[duplicate].first));
    }
    if (!sorted) {
      // Keep the recorded offsets in the order the sorted tree will be walked.
      std::size_t base = parsed.front().first_offset;
      std::vector<std::size_t> reordered;
      reordered.reserve(offsets_->size() - base);
      for (std::size_t index : order) {
        reordered.insert(reordered.end(), offsets_->begin() + static_cast<std::ptrdiff_t>(parsed[index].first_offset),
                         offsets_->begin() + static_cast<std::ptrdiff_t>(parsed[index].end_offset));
      }
      std::copy(reordered.begin(), reordered.end(), offsets_->begin() + static_cast<std::ptrdiff_t>(base));
    }
    // Members are moved out only after the duplicate check, because its message reads their keys.
    for (std::size_t index : order) object.members_.push_back(std::move(members[index]));
  } else {
    // A repeated key keeps its last value: of each run of equal keys take the last (stable sort).
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Skips a member when the next one in sorted order has the same key, so the last of each run
      // wins: {"a":1,"a":2} keeps 2.
      if (i + 1 < order.size() && members[order[i + 1]].first == members[order[i]].first) continue;
      object.members_.push_back(std::move(members[order[i]]));
    }
  }
  return Value(std::move(object));
}

// Scans the literal by the JSON number grammar first, then converts the scanned text.
Value Parser::parse_number() {
  std::size_t start = pos_;
  bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (at_end()) fail_at(pos_, "EOF while parsing a value");
  if (!is_digit(text_[pos_])) fail_at(pos_, "invalid number");
  // A leading zero may not be followed by digits: "01" fails at the 1, while "0.5" and "0e1" go
  // on.
  if (text_[pos_] == '0') {
    ++pos_;
    if (!at_end() && is_digit(text_[pos_])) fail_at(pos_, "invalid number");
  } else {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  bool integral = true;
  if (!at_end() && text_[pos_] == '.') {
    integral = false;
    ++pos_;
    if (at_end()) fail_at(pos_, "EOF while parsing a value");
    if (!is_digit(text_[pos_])) fail_at(pos_, "invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integral = false;
    ++pos_;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (at_end()) fail_at(pos_, "EOF while parsing a value");
    if (!is_digit(text_[pos_])) fail_at(pos_, "invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  std::string_view literal = text_.substr(start, pos_ - start);

  // Literals without a fraction or exponent become exact integers when they fit: non-negative ones
  // as u64, negative ones as i64. "18446744073709551616" or "-9223372036854775809" overflow and
  // fall through to a double.
  if (integral) {
    if (!negative) {
      std::uint64_t number = 0;
      auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), number);
      if (error == std::errc() && end == literal.data() + literal.size()) return Value::unsigned_integer(number);
    } else if (literal != "-0") {
      std::int64_t number = 0;
      auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), number);
      if (error == std::errc() && end == literal.data() + literal.size()) return Value::integer(number);
    }
  }
  // Locale-independent conversion; below the smallest subnormal the value rounds to zero.
  double number = 0;
  auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), number);
  // Out of range covers both overflow and underflow. strtod's result tells the two apart, and only
  // an infinite result is an error, as for "1e400".
  if (error == std::errc::result_out_of_range) {
    std::string copy(literal);
    number = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(number)) fail_at(start, "number out of range");
  } else if (error != std::errc() || end != literal.data() + literal.size()) {
    // Any other conversion failure, or a partial read of the scanned literal, is reported at the
    // literal's start.
    fail_at(start, "invalid number");
  }
  return Value::floating(number);
}

// Reads exactly four hex digits of either case, most significant first: "00e9" gives 0xE9.
unsigned Parser::parse_hex4() {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) fail_at(pos_, "EOF while parsing a string");
    char c = text_[pos_];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      fail_at(pos_, "invalid escape");
    }
    value = value * 16 + digit;
    ++pos_;
  }
  return value;
}

void Parser::append_utf8_sequence(std::string& out) {
  // Well-formed UTF-8 only; bytes cut off by the end of the text leave the string unterminated.
  std::size_t subpart = 0;
  // A zero length means the bytes at pos_ do not form a valid sequence. When they run up to the
  // end of the text the error is an EOF at the end; otherwise it is an invalid code point at the
  // sequence start.
  const std::size_t length = text::utf8_sequence_length(text_, pos_, subpart);
  if (length == 0) {
    if (pos_ + subpart == text_.size()) fail_at(text_.size(), "EOF while parsing a string");
    fail_at(pos_, "invalid unicode code point");
  }
  out.append(text_.substr(pos_, length));
  pos_ += length;
}

// Entered with pos_ on the opening quote; returns the decoded bytes and leaves pos_ after the
// closing quote.
std::string Parser::parse_string() {
  ++pos_;  // opening quote
  std::string out;
  while (true) {
    // Copy the plain run in one go.
    std::size_t run = pos_;
    while (run < text_.size()) {
      auto byte = static_cast<unsigned char>(text_[run]);
      // The run stops at each byte that needs its own handling: the quote, a backslash, control
      // bytes and any non-ASCII lead.
      if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
      ++run;
    }
    out.append(text_.substr(pos_, run - pos_));
    pos_ = run;
    if (at_end()) fail_at(pos_, "EOF while parsing a string");
    auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte == '"') {
      ++pos_;
      return out;
    }
    // Raw control bytes must appear escaped in a JSON string.
    if (byte < 0x20) fail_at(pos_, "control character (\\u0000-\\u001F) found while parsing a string");
    if (byte >= 0x80) {
      append_utf8_sequence(out);
      continue;
    }
    // Backslash escape.
    ++pos_;
    if (at_end()) fail_at(pos_, "EOF while parsing a string");
    char escape = text_[pos_];
    ++pos_;
    switch (escape) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        // Points at the backslash two bytes back, so surrogate errors name the whole escape.
        std::size_t escape_start = pos_ - 2;
        unsigned cp = parse_hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail_at(escape_start, "lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          const std::string_view rest = text_.substr(pos_);
          if (!rest.starts_with("\\u")) {
            // The text may simply end before the second half of the pair.
            if (std::string_view("\\u").starts_with(rest)) fail_at(text_.size(), "EOF while parsing a string");
            fail_at(escape_start, "lone leading surrogate in hex escape");
          }
          pos_ += 2;
          unsigned low = parse_hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail_at(escape_start, "lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        text::append_utf8(out, cp);
        break;
      }
      default:
        // pos_ has already moved past the escape letter, so one byte back names it.
        fail_at(pos_ - 1, "invalid escape");
    }
  }
}

// Without an offsets vector, a repeated key keeps its last value instead of failing.
Value parse(std::string_view text) { return Parser(text, nullptr).parse_document(); }

}  // namespace quorvix::plugin_api::json
