#pragma once

// JSON value tree with its text reader and writers. Objects keep their keys sorted by bytes,
// integers and floats stay apart, and reading outside text never crashes: every fault is an Error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvix::plugin_api::json {

class Value;
using Array = std::vector<Value>;

// Members sorted by the bytes of the key; each key occurs once.
class Object {
 public:
  using Member = std::pair<std::string, Value>;
  using const_iterator = std::vector<Member>::const_iterator;
  using iterator = std::vector<Member>::iterator;

  // Inserts the member, replacing the value of an existing key.
  void set(std::string key, Value value);
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool erase(std::string_view key);

  std::size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  bool operator==(const Object& other) const;

 private:
  friend class Parser;
  std::vector<Member> members_;
};

class Value {
 public:
  enum class Kind { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

  Value() = default;  // null
  Value(std::string text) : data_(std::move(text)) {}
  Value(std::string_view text) : data_(std::string(text)) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(Array elements) : data_(std::move(elements)) {}
  Value(Object members) : data_(std::move(members)) {}

  static Value boolean(bool flag);
  // A non-negative value is stored as an unsigned integer, a negative one as a negative integer.
  static Value integer(std::int64_t number);
  static Value unsigned_integer(std::uint64_t number);
  // NaN and the infinities have no JSON form and become null.
  static Value floating(double number);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_integer() const { return kind() == Kind::unsigned_integer || kind() == Kind::negative_integer; }
  bool is_float() const { return kind() == Kind::floating; }
  bool is_number() const { return is_integer() || is_float(); }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }

  // Accessors require the matching kind.
  bool as_bool() const { return std::get<bool>(data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_negative() const { return std::get<std::int64_t>(data_); }
  double as_float() const { return std::get<double>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }
  // Any number as the nearest float.
  double to_double() const;

  bool operator==(const Value& other) const { return data_ == other.data_; }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

// Deepest nesting of arrays and objects the text reader accepts.
inline constexpr std::size_t max_depth = 128;

// Reads one JSON value from the whole text; only JSON white space may follow it. A key repeated
// in one object keeps its last value. Throws Error with a message ending in
// " at line L column C" (1-based, columns in characters) on any fault: syntax, invalid UTF-8,
// nesting deeper than max_depth, trailing characters.
Value parse(std::string_view text);

// No white space at all.
std::string write_compact(const Value& value);
// Two blanks per nesting level, members and elements one per line, "key": value.
std::string write_indented(const Value& value);
// The same two writers appending to `out`; the indented one lays the value out as if it stood
// `depth` levels deep, its first line left to the caller.
void write_compact_to(std::string& out, const Value& value);
void write_indented_to(std::string& out, const Value& value, std::size_t depth);
// A string value: quoted, with quotes, backslashes and control characters escaped. CI runners read
// "##[" and "##vso[" anywhere in a line of a job's output, JSON printed there included, so the "#"
// that starts one is written as "\u0023": the value reads back the same.
void write_string_to(std::string& out, std::string_view text);
// The writers' float form: the shortest text that reads back to the same double, ".0" added to an
// integral value written without exponent (3.0, -0.0, 1e+21).
std::string float_text(double number);

// ---- inline definitions that need both classes complete ----

inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline bool Object::operator==(const Object& other) const { return members_ == other.members_; }

}  // namespace quorvix::plugin_api::json
