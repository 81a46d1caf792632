/*
 * A hand-written TOML reader that builds a Value tree and renders errors against the source text.
 * Parser checks the whole text as UTF-8 first, then reads it line by line. A header moves the
 * current table, and a key/value line inserts into it. Each table's Origin records how it came to
 * exist, and header and key_value consult it to decide what a later header or dotted key may
 * extend. Inline tables are frozen once closed. Depth and the total count of values are capped.
 * Errors are SyntaxError with a byte span, which render_error and render_position turn into a line
 * and column report.
 */
#include "config/toml.hpp"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli::toml {

// Returns the first match, and the parser rejects duplicate keys, so the first match is the only
// one.
const Value* Value::find(std::string_view key) const {
  for (const auto& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

namespace {

// Nesting of tables and arrays is bounded so that hostile input cannot
// exhaust the stack while reading or destroying the tree.
constexpr int max_depth = 100;
// So is the number of values: a Cargo.toml of millions of tiny values, small as a file, would
// take gigabytes as a tree, and no configuration or manifest comes near it.
constexpr std::size_t max_values = 1'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '_' || c == '-';
}
bool is_value_token_char(char c) {
  return is_bare_key_char(c) || c == '+' || c == '.' || c == ':';
}
// A line feed counts as control here, so string_char and skip_comment deal with line breaks before
// calling this.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Digits with single underscores between them, in the given digit class.
template <typename IsDigit>
bool digits_with_underscores(std::string_view text, IsDigit is_digit_of_base) {
  if (text.empty() || !is_digit_of_base(text.front()) || !is_digit_of_base(text.back())) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      if (!is_digit_of_base(text[i + 1]) || !is_digit_of_base(text[i - 1])) return false;
    } else if (!is_digit_of_base(text[i])) {
      return false;
    }
  }
  return true;
}

bool decimal_integer_part(std::string_view text) {
  if (text == "0") return true;
  // Leading zeros are rejected except for a lone "0": "10" passes, "007" fails.
  return !text.empty() && text.front() != '0' && digits_with_underscores(text, is_digit);
}

// Callers call this only on positions that matches_shape has proved to be digits.
int two_digits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// 'd' stands for any digit and every other shape character must match literally. Only the prefix
// is checked, so "12:30:00" matches "dd:".
bool matches_shape(std::string_view text, std::string_view shape) {
  if (text.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? !is_digit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

// HH:MM, then :SS with an optional fraction; the seconds may be left out.
bool valid_time(std::string_view text) {
  if (!matches_shape(text, "dd:dd")) return false;
  if (two_digits(text, 0) > 23 || two_digits(text, 3) > 59) return false;
  std::string_view rest = text.substr(5);
  if (rest.empty()) return true;
  // A seconds value of 60 is allowed, for a leap second. A fraction point needs at least one digit
  // after it, so "HH:MM:SS." fails.
  if (!matches_shape(rest, ":dd") || two_digits(rest, 1) > 60) return false;
  rest.remove_prefix(3);
  if (!rest.empty() && rest.front() == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    if (digits == 1) return false;
    rest.remove_prefix(digits);
  }
  return rest.empty();
}

bool valid_date(std::string_view text) {
  if (text.size() != 10 || !matches_shape(text, "dddd-dd-dd")) return false;
  int year = std::atoi(std::string(text.substr(0, 4)).c_str());
  int month = two_digits(text, 5);
  int day = two_digits(text, 8);
  static const int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  // A year divisible by 100 is a leap year only if it is also divisible by 400.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days_in_month[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Offset date-time, local date-time, local date or local time.
bool is_datetime(std::string_view text) {
  // Text that begins with a time is a local time. Otherwise the first ten characters must form a
  // valid date, and exactly ten characters make a local date. A time part contains only digits,
  // ':' and '.', so the first 'Z', 'z', '+' or '-' after the separator starts the offset, which
  // must be a Z or ±HH:MM.
  if (matches_shape(text, "dd:")) return valid_time(text);
  if (!valid_date(text.substr(0, std::min<std::size_t>(10, text.size())))) return false;
  if (text.size() == 10) return true;
  char separator = text[10];
  if (separator != 'T' && separator != 't' && separator != ' ') return false;
  std::string_view time = text.substr(11);
  std::size_t offset = time.find_first_of("Zz+-");
  if (offset != std::string_view::npos) {
    std::string_view zone = time.substr(offset);
    bool zone_ok = zone == "Z" || zone == "z" ||
                   (zone.size() == 6 && matches_shape(zone.substr(1), "dd:dd") &&
                    two_digits(zone, 1) <= 23 && two_digits(zone, 4) <= 59);
    if (!zone_ok) return false;
    time = time.substr(0, offset);
  }
  return valid_time(time);
}

// A date-time as written, but for seconds left out, which are written as 0.
std::string datetime_text(std::string_view token) {
  // Minutes end at byte 5 of a bare time and at byte 16 of a date-time, since the time starts at
  // 11. "HH:MM" becomes "HH:MM:00", and "...HH:MMZ" gets ":00" before the Z. A bare date is
  // shorter than 16 bytes, so it is left as it is.
  std::size_t minutes_end = (matches_shape(token, "dd:") ? 0 : 11) + 5;
  std::string text(token);
  if (token.size() >= minutes_end && token.substr(minutes_end, 1) != ":") text.insert(minutes_end, ":00");
  return text;
}

struct KeyPart {
  std::string text;
  Span span;
};

Entry* find_entry(Value& table, std::string_view key) {
  for (auto& entry : table.entries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

Value make_table(Value::Origin origin, Span span) {
  Value table;
  table.kind = Kind::table;
  table.origin = origin;
  table.span = span;
  return table;
}

// Every table in the subtree, including tables inside arrays, becomes frozen. header refuses to
// descend into a frozen table, and key_value accepts only dotted or implicit ones, so nothing can
// add to an inline table later.
void freeze(Value& value) {
  if (value.kind == Kind::table) value.origin = Value::Origin::frozen;
  for (auto& entry : value.entries) freeze(entry.value);
  for (auto& item : value.items) freeze(item);
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // `current` points into the tree and is valid only until the next header. Every header returns a
  // fresh pointer, so nothing is pushed into a vector whose element `current` still points to.
  // current_depth is the nesting that key_value adds its key parts to.
  Value run() {
    check_encoding();
    Value root = make_table(Value::Origin::header, {0, 0});
    Value* current = &root;
    int current_depth = 0;
    while (true) {
      skip_blanks();
      if (at_end()) break;
      char c = peek();
      if (c == '#' || c == '\n' || c == '\r') {
        end_of_line();
      } else if (c == '[') {
        current = header(root, current_depth);
        end_of_line();
      } else {
        key_value(*current, current_depth);
        end_of_line();
      }
    }
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& message, std::size_t begin, std::size_t end) const {
    fail(message, message, begin, end);
  }
  [[noreturn]] void fail(const std::string& message, const std::string& unquoted, std::size_t begin,
                         std::size_t end) const {
    throw SyntaxError(message, unquoted, {begin, end});
  }
  [[noreturn]] void fail_here(const std::string& message) const { fail(message, pos_, pos_ + 1); }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    // Past the end this returns '\0', so lookahead tests such as peek() == ']' simply fail without
    // a bounds check.
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool starts_with(std::string_view prefix) const { return text_.substr(pos_).substr(0, prefix.size()) == prefix; }

  void check_encoding() const {
    std::size_t subpart = 0;
    for (std::size_t at = 0; at < text_.size();) {
      // The whole text is checked once before parsing, and a zero length marks the first invalid
      // byte as the error position.
      const std::size_t length = plugin_api::text::utf8_sequence_length(text_, at, subpart);
      if (length == 0) fail("invalid UTF-8 in the document", at, at + 1);
      at += length;
    }
  }

  void skip_blanks() {
    while (!at_end() && (peek() == ' ' || peek() == '\t')) ++pos_;
  }

  // A lone '\r' is not a line break. It reaches the control-character checks and is rejected
  // there.
  bool at_newline() const { return peek() == '\n' || (peek() == '\r' && peek(1) == '\n'); }

  void skip_newline() { pos_ += peek() == '\r' ? 2 : 1; }

  // Stops before the line break, so end_of_line or skip_blank_lines consumes it. Control
  // characters other than tab are rejected inside the comment.
  void skip_comment() {
    if (peek() != '#') return;
    while (!at_end() && peek() != '\n') {
      if (peek() == '\r' && peek(1) == '\n') return;
      if (is_control(static_cast<unsigned char>(peek()))) fail_here("control character in a comment");
      ++pos_;
    }
  }

  // Blanks, an optional comment, then a line break or the end of the document.
  void end_of_line() {
    skip_blanks();
    skip_comment();
    if (at_end()) return;
    if (!at_newline()) fail_here("expected a line break after the entry");
    skip_newline();
  }

  // Blanks, comments and line breaks, as allowed between array elements.
  void skip_blank_lines() {
    while (true) {
      skip_blanks();
      skip_comment();
      if (at_end() || !at_newline()) return;
      skip_newline();
    }
  }

  // Parts are split at dots, with blanks allowed around each part. A quoted part may hold a dot,
  // so a . "b.c" gives the parts a and b.c.
  std::vector<KeyPart> key() {
    std::vector<KeyPart> parts;
    while (true) {
      skip_blanks();
      std::size_t begin = pos_;
      KeyPart part;
      char quote = peek();
      if (quote == '"' || quote == '\'') {
        if (starts_with(std::string(3, quote))) fail_here("a key cannot be a multi-line string");
        part.text = one_line_string(quote);
      } else {
        while (!at_end() && is_bare_key_char(peek())) ++pos_;
        if (pos_ == begin) fail_here("expected a key");
        part.text = std::string(text_.substr(begin, pos_ - begin));
      }
      part.span = {begin, pos_};
      parts.push_back(std::move(part));
      skip_blanks();
      if (peek() != '.') return parts;
      ++pos_;
    }
  }

  // All parts except the last are walked, creating implicit tables as needed. The walk enters the
  // newest element of an array of tables, or any table that is not frozen. For the last part,
  // [[x]] appends a fresh table to the array x, and [x] creates x or promotes an implicit table to
  // a header table. Anything else is a duplicate, so [a.b] followed by [a] is allowed once, but
  // [a] twice fails.
  Value* header(Value& root, int& current_depth) {
    std::size_t begin = pos_;
    bool array = starts_with("[[");
    pos_ += array ? 2 : 1;
    std::vector<KeyPart> parts = key();
    if (array ? !starts_with("]]") : peek() != ']') {
      fail_here(array ? "expected `]]` to close the table header" : "expected `]` to close the table header");
    }
    pos_ += array ? 2 : 1;
    Span span{begin, pos_};
    // Each part counts two levels, for the array and the table inside it that a part can add, so
    // [a.b] sets a depth of 4.
    if (static_cast<int>(parts.size()) * 2 > max_depth) fail("tables are nested too deeply", begin, pos_);

    Value* table = &root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      Entry* child = find_entry(*table, parts[i].text);
      if (!child) {
        table->entries.push_back({parts[i].text, parts[i].span, make_table(Value::Origin::implicit, parts[i].span)});
        table = &table->entries.back().value;
      } else if (child->value.kind == Kind::array && child->value.origin == Value::Origin::table_array) {
        // Descends into the most recent element, so after [[a]] a header [a.b] attaches to the
        // last a.
        table = &child->value.items.back();
      } else if (child->value.kind == Kind::table && child->value.origin != Value::Origin::frozen) {
        table = &child->value;
      } else {
        fail(fmt::format("cannot extend `{}`: it is not a table", parts[i].text),
             "cannot extend the key here: it is not a table", parts[i].span.begin, parts[i].span.end);
      }
    }
    const KeyPart& last = parts.back();
    Entry* existing = find_entry(*table, last.text);
    current_depth = static_cast<int>(parts.size()) * 2;
    if (array) {
      if (!existing) {
        Value list;
        list.kind = Kind::array;
        list.origin = Value::Origin::table_array;
        list.span = span;
        table->entries.push_back({last.text, last.span, std::move(list)});
        existing = &table->entries.back();
      } else if (existing->value.kind != Kind::array || existing->value.origin != Value::Origin::table_array) {
        fail(fmt::format("duplicate key `{}`", last.text), "duplicate key", begin, pos_);
      }
      existing->value.items.push_back(make_table(Value::Origin::header, span));
      return &existing->value.items.back();
    }
    if (!existing) {
      table->entries.push_back({last.text, last.span, make_table(Value::Origin::header, span)});
      return &table->entries.back().value;
    }
    // Only an implicit table may be declared again. A dotted-key table falls through to the
    // duplicate error.
    if (existing->value.kind == Kind::table && existing->value.origin == Value::Origin::implicit) {
      existing->value.origin = Value::Origin::header;
      existing->value.span = span;
      return &existing->value;
    }
    fail(fmt::format("duplicate table `{}`", last.text), "duplicate table", begin, pos_);
  }

  // KEY = VALUE into `table`, creating the tables that a dotted key names.
  void key_value(Value& table, int depth) {
    std::vector<KeyPart> parts = key();
    if (peek() != '=') fail_here("expected `=` after the key");
    ++pos_;
    skip_blanks();
    int value_depth = depth + static_cast<int>(parts.size());
    if (value_depth > max_depth) fail("tables are nested too deeply", parts.front().span.begin, parts.back().span.end);
    Value value = parse_value(value_depth);
    Value* target = &table;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      Entry* child = find_entry(*target, parts[i].text);
      if (!child) {
        target->entries.push_back({parts[i].text, parts[i].span, make_table(Value::Origin::dotted, parts[i].span)});
        target = &target->entries.back().value;
      } else if (child->value.kind == Kind::table && (child->value.origin == Value::Origin::dotted ||
                                                      child->value.origin == Value::Origin::implicit)) {
        target = &child->value;
      } else {
        fail(fmt::format("cannot extend `{}` with a dotted key", parts[i].text),
             "cannot extend the key here with a dotted key", parts[i].span.begin, parts[i].span.end);
      }
    }
    const KeyPart& last = parts.back();
    if (find_entry(*target, last.text)) {
      fail(fmt::format("duplicate key `{}`", last.text), "duplicate key", last.span.begin, last.span.end);
    }
    target->entries.push_back({last.text, last.span, std::move(value)});
  }

  Value parse_value(int depth) {
    if (depth > max_depth) fail_here("values are nested too deeply");
    // Every value counts toward max_values, including array elements and inline-table members, and
    // so does each table that holds them.
    if (++values_ > max_values) fail_here(fmt::format("more than {} values", max_values));
    std::size_t begin = pos_;
    Value value;
    value.origin = Value::Origin::value;
    char c = peek();
    if (c == '"' || c == '\'') {
      value.kind = Kind::string;
      value.text = starts_with(std::string(3, c)) ? multiline_string(c) : one_line_string(c);
    } else if (c == '[') {
      value = array(depth);
    } else if (c == '{') {
      value = inline_table(depth);
    } else {
      value = scalar();
    }
    // The span is set after the specific reader has run, so it covers the whole value, closing
    // bracket included.
    value.span = {begin, pos_};
    return value;
  }

  // Elements may spread over several lines with comments between them, and a trailing comma is
  // allowed, so [1, 2,] holds two items. Kinds may be mixed. At the end of the text, peek returns
  // '\0', so [1 fails with "expected `,` or `]`".
  Value array(int depth) {
    Value value;
    value.kind = Kind::array;
    ++pos_;
    while (true) {
      skip_blank_lines();
      if (peek() == ']') break;
      value.items.push_back(parse_value(depth + 1));
      skip_blank_lines();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() != ']') fail_here("expected `,` or `]` in the array");
      break;
    }
    ++pos_;
    return value;
  }

  // Like an array, an inline table may span lines, hold comments and end with a comma.
  Value inline_table(int depth) {
    // Members are built as dotted tables, so {a.b = 1, a.c = 2} can share the prefix a. freeze
    // then closes the table to every later addition.
    Value table = make_table(Value::Origin::dotted, {});
    ++pos_;
    while (true) {
      skip_blank_lines();
      if (peek() == '}') break;
      key_value(table, depth);
      skip_blank_lines();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() != '}') fail_here("expected `,` or `}` in the inline table");
      break;
    }
    ++pos_;
    freeze(table);
    return table;
  }

  // Reads a run of token characters and then tries, in order: booleans, inf and nan with an
  // optional sign, date-times, prefixed integers, decimal integers and floats. Date-times are
  // tried before numbers because a date's digits and '-' would otherwise be taken for a number.
  Value scalar() {
    std::size_t begin = pos_;
    while (!at_end() && is_value_token_char(peek())) ++pos_;
    // A date and a time may be separated by one blank.
    if (pos_ - begin == 10 && peek() == ' ' && matches_shape(text_.substr(pos_ + 1), "dd:")) {
      ++pos_;
      while (!at_end() && is_value_token_char(peek())) ++pos_;
    }
    std::string_view token = text_.substr(begin, pos_ - begin);
    if (token.empty()) fail_here("expected a value");
    auto invalid = [&]() { fail("invalid value", begin, pos_); };
    Value value;
    if (token == "true" || token == "false") {
      value.kind = Kind::boolean;
      value.boolean = token == "true";
      return value;
    }
    std::string_view unsigned_token = token;
    bool negative = false;
    if (token.front() == '+' || token.front() == '-') {
      negative = token.front() == '-';
      unsigned_token.remove_prefix(1);
    }
    if (unsigned_token == "inf" || unsigned_token == "nan") {
      value.kind = Kind::floating;
      value.floating = unsigned_token == "inf" ? INFINITY : NAN;
      if (negative) value.floating = -value.floating;
      return value;
    }
    if (is_datetime(token)) {
      value.kind = Kind::datetime;
      value.text = datetime_text(token);
      return value;
    }
    // Base letters must be lowercase, and a sign is rejected. "0xFF" gives 255, while "0x" alone
    // is too short and ends up invalid.
    if (unsigned_token.size() > 2 && unsigned_token[0] == '0' &&
        (unsigned_token[1] == 'x' || unsigned_token[1] == 'o' || unsigned_token[1] == 'b')) {
      if (token.size() != unsigned_token.size()) invalid();
      char base_letter = unsigned_token[1];
      int base = base_letter == 'x' ? 16 : base_letter == 'o' ? 8 : 2;
      auto in_base = [base](char d) {
        return base == 16 ? is_hex(d) : base == 8 ? (d >= '0' && d <= '7') : (d == '0' || d == '1');
      };
      if (!digits_with_underscores(unsigned_token.substr(2), in_base)) invalid();
      return integer(unsigned_token.substr(2), base, false, begin);
    }
    if (decimal_integer_part(unsigned_token)) return integer(unsigned_token, 10, negative, begin);
    if (is_float(unsigned_token)) {
      std::string cleaned;
      for (char d : token) {
        if (d != '_') cleaned += d;
      }
      value.kind = Kind::floating;
      // Underscores are removed and the sign is kept, so "-1_000.5" becomes -1000.5. A result that
      // overflows to infinity, such as 1e400, is an error, while underflow to zero is accepted.
      value.floating = std::strtod(cleaned.c_str(), nullptr);
      if (std::isinf(value.floating)) fail("floating-point number overflowed", begin, pos_);
      return value;
    }
    invalid();
    return value;
  }

  // Needs a point or an exponent. The integer part follows the decimal rule, a point needs digits
  // after it, and the exponent may carry a sign and leading zeros. ".5", "1." and "01.5" fail,
  // while "1e05" passes.
  static bool is_float(std::string_view text) {
    std::size_t exponent = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponent);
    std::size_t point = mantissa.find('.');
    if (!decimal_integer_part(mantissa.substr(0, point))) return false;
    if (point != std::string_view::npos && !digits_with_underscores(mantissa.substr(point + 1), is_digit)) {
      return false;
    }
    if (exponent != std::string_view::npos) {
      std::string_view power = text.substr(exponent + 1);
      if (!power.empty() && (power.front() == '+' || power.front() == '-')) power.remove_prefix(1);
      if (!digits_with_underscores(power, is_digit)) return false;
    }
    return point != std::string_view::npos || exponent != std::string_view::npos;
  }

  // Digits accumulate in 128 bits. The check before each step keeps magnitude * base + digit at or
  // below the signed 128-bit maximum, so any digit string ends in an error instead of wrapping.
  // After that, negatives may go down to -2^63 and positives up to 2^64 - 1. (d | 0x20) lowercases
  // a hex letter.
  Value integer(std::string_view digits, int base, bool negative, std::size_t begin) {
    unsigned __int128 magnitude = 0;
    const unsigned __int128 limit = ~static_cast<unsigned __int128>(0) >> 1;
    for (char d : digits) {
      if (d == '_') continue;
      int digit = is_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10;
      if (magnitude > (limit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) {
        fail("integer number overflowed", begin, pos_);
      }
      magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    const unsigned __int128 max_unsigned = ~static_cast<std::uint64_t>(0);
    const unsigned __int128 max_negative = static_cast<unsigned __int128>(1) << 63;
    if (negative ? magnitude > max_negative : magnitude > max_unsigned) {
      fail("integer number does not fit in 64 bits", begin, pos_);
    }
    Value value;
    value.kind = Kind::integer;
    value.integer = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    return value;
  }

  void string_char(std::string& out, bool multiline) {
    unsigned char c = static_cast<unsigned char>(peek());
    // Inside multi-line strings a line break is copied as written, "\r\n" included. Bytes of 0x80
    // and above pass, since is_control flags only lower bytes and 0x7F.
    if (multiline && at_newline()) {
      std::size_t before = pos_;
      skip_newline();
      out.append(text_.substr(before, pos_ - before));
      return;
    }
    if (is_control(c)) fail_here("control character in a string");
    out += static_cast<char>(c);
    ++pos_;
  }

  void escape(std::string& out) {
    std::size_t begin = pos_;
    ++pos_;
    char c = peek();
    ++pos_;
    switch (c) {
      case 'b': out += '\b'; return;
      case 't': out += '\t'; return;
      case 'n': out += '\n'; return;
      case 'f': out += '\f'; return;
      case 'r': out += '\r'; return;
      case '"': out += '"'; return;
      case '\\': out += '\\'; return;
      case 'e': out += '\x1b'; return;
      case 'x':
      case 'u':
      case 'U': {
        std::size_t length = c == 'x' ? 2 : c == 'u' ? 4 : 8;
        char32_t code = 0;
        for (std::size_t i = 0; i < length; ++i) {
          char d = peek();
          if (!is_hex(d)) fail("invalid unicode escape", begin, pos_ + 1);
          code = code * 16 + static_cast<char32_t>(is_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
          ++pos_;
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
          fail("invalid unicode scalar value in escape", begin, pos_);
        }
        plugin_api::text::append_utf8(out, code);
        return;
      }
      default:
        fail("invalid escape sequence", begin, pos_);
    }
  }

  // A one-line string: basic (between '"', with escapes) or literal (between "'").
  std::string one_line_string(char quote) {
    std::size_t begin = pos_;
    ++pos_;
    std::string out;
    while (true) {
      if (at_end() || at_newline()) fail("unterminated string", begin, pos_);
      if (peek() == quote) break;
      if (quote == '"' && peek() == '\\') {
        escape(out);
      } else {
        string_char(out, false);
      }
    }
    ++pos_;
    return out;
  }

  // Consumes the closing delimiter, which may be preceded by up to two quotes
  // that belong to the content. Returns false when no delimiter is here.
  bool close_multiline(std::string& out, char quote) {
    std::size_t run = 0;
    while (peek(run) == quote) ++run;
    if (run < 3) return false;
    if (run > 5) fail("too many quotes at the end of a multi-line string", pos_, pos_ + run);
    out.append(run - 3, quote);
    pos_ += run;
    return true;
  }

  // A backslash at the end of a line removes the line break and the white
  // space that follows it; anywhere else it starts an escape.
  void multiline_backslash(std::string& out) {
    std::size_t after = pos_ + 1;
    while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t')) ++after;
    bool line_ending = after < text_.size() &&
                       (text_[after] == '\n' || (text_[after] == '\r' && after + 1 < text_.size() &&
                                                 text_[after + 1] == '\n'));
    if (!line_ending) {
      escape(out);
      return;
    }
    pos_ = after;
    while (!at_end() && (peek() == ' ' || peek() == '\t' || at_newline())) {
      if (at_newline()) skip_newline(); else ++pos_;
    }
  }

  // A multi-line string: basic ('"""', with escapes) or literal ("'''").
  std::string multiline_string(char quote) {
    std::size_t begin = pos_;
    pos_ += 3;
    if (at_newline()) skip_newline();
    std::string out;
    while (true) {
      if (at_end()) fail("unterminated string", begin, pos_);
      if (peek() == quote) {
        if (close_multiline(out, quote)) return out;
        out += quote;
        ++pos_;
      } else if (quote == '"' && peek() == '\\') {
        multiline_backslash(out);
      } else {
        string_char(out, true);
      }
    }
  }

  // text_ must outlive the parser. pos_ is a byte offset, and values_ counts toward max_values.
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

Value parse(std::string_view text) { return Parser(text).run(); }

namespace {

// Where a span begins: its line (counted from 1, with where it starts) and its column in characters.
struct Place {
  std::size_t line_number = 1;
  std::size_t line_start = 0;
  std::size_t column = 1;
};

// begin is clamped to the text size, so a span at the end of the text still has a place. The
// column skips UTF-8 continuation bytes, so a two-byte character counts once. For a line starting
// at byte 5 and a span at byte 7, the column is 3.
Place place_of(std::string_view text, Span span) {
  std::size_t begin = std::min(span.begin, text.size());
  std::size_t last_break = text.substr(0, begin).rfind('\n');
  Place place;
  place.line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  for (std::size_t i = 0; i < place.line_start; ++i) {
    if (text[i] == '\n') ++place.line_number;
  }
  for (std::size_t i = place.line_start; i < begin; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++place.column;
  }
  return place;
}

std::string heading(const Place& place) {
  return fmt::format("TOML parse error at line {}, column {}\n", place.line_number, place.column);
}

}  // namespace

// The output has a heading, an empty gutter line, the numbered source line, a caret line and the
// message. The carets cover the span up to the end of the line, with at least one. The column is
// counted from 1, so column spaces after '|' match the single space after '|' on the numbered
// line, and column 1 puts the caret under the first character. A trailing '\r' is removed from the
// line before it is shown.
std::string render_error(std::string_view text, Span span, std::string_view message) {
  const Place place = place_of(text, span);
  std::size_t begin = std::min(span.begin, text.size());
  std::size_t line_end = text.find('\n', place.line_start);
  if (line_end == std::string_view::npos) line_end = text.size();
  std::string_view source_line = text.substr(place.line_start, line_end - place.line_start);
  if (!source_line.empty() && source_line.back() == '\r') source_line.remove_suffix(1);
  std::size_t visible_end = std::min(span.end, place.line_start + source_line.size());
  std::size_t carets = visible_end > begin ? visible_end - begin : 1;
  std::string number = std::to_string(place.line_number);
  std::string gutter(number.size() + 1, ' ');
  return fmt::format("{}{}|\n{} | {}\n{}|{}{}\n{}\n", heading(place), gutter, number,
                     plugin_api::text::to_valid_utf8(source_line), gutter, std::string(place.column, ' '),
                     std::string(carets, '^'), message);
}

// Gives the same heading but no source text, for messages that must not quote the document.
std::string render_position(std::string_view text, Span span, std::string_view message) {
  return fmt::format("{}{}\n", heading(place_of(text, span)), message);
}

}  // namespace quorvix::cli::toml
