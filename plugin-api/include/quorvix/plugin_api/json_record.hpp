#pragma once

// Shared rules for turning records into JSON objects and reading them back: the field operations
// of the writers, the field readers per value kind, the object-by-key / array-by-position record
// reader and reading a record straight from text. Every read failure is a ReadError whose message
// is one of the fixed texts ("invalid type: {}, expected {}", "missing field `{}`", ...).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace quorvix::plugin_api::json {

// ---------------------------------------------------------------------------------------------
// Read errors

// A failure to read a record out of a value tree. `at` is the value that failed; reading straight
// from text uses it to name the position. The message carries no position of its own.
class ReadError : public Error {
 public:
  ReadError(std::string message, const Value& at) : Error(std::move(message)), at_(&at) {}
  const Value* at() const { return at_; }

 private:
  const Value* at_;
};

// How a found value is named in messages: "null", "boolean `true`", "integer `-1`",
// "floating point `2.0`", "string \"a\\\"b\"", "sequence", "map".
std::string found_text(const Value& value);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);

[[noreturn]] void fail(std::string message, const Value& at);
// "invalid type: {found}, expected {expected}"
[[noreturn]] void fail_invalid_type(const Value& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
[[noreturn]] void fail_invalid_value(const Value& found, std::string_view expected);
// "invalid length {length}, expected {expected}"
[[noreturn]] void fail_invalid_length(std::size_t length, std::string_view expected, const Value& at);
// "missing field `{key}`"
[[noreturn]] void fail_missing_field(std::string_view key, const Value& at);
// "unknown variant `{name}`, expected {expected_names(names)}"
[[noreturn]] void fail_unknown_variant(std::string_view name, std::span<const std::string_view> names,
                                       const Value& at);

// ---------------------------------------------------------------------------------------------
// Field readers by value kind

std::string string_from_value(const Value& value);    // expected "a string"
bool bool_from_value(const Value& value);             // expected "a boolean"
std::uint32_t u32_from_value(const Value& value);     // invalid value / invalid type, "u32"
std::uint64_t u64_from_value(const Value& value);     // invalid value / invalid type, "u64"
double f64_from_value(const Value& value);            // any number; expected "f64"
std::vector<std::string> string_list_from_value(const Value& value);  // "a sequence", then "a string"
// Null is absent; anything else is read as a text.
std::optional<std::string> optional_string_from_value(const Value& value);
// Null is absent; anything else is read as a boolean.
std::optional<bool> optional_bool_from_value(const Value& value);

// An enumeration: a string naming the variant, or an object with one member whose key names it
// and whose value is null. Returns the index of the name in `names`.
std::size_t variant_from_value(const Value& value, std::span<const std::string_view> names);

// Null is absent; anything else goes through `read`.
template <typename Read>
auto optional_from_value(const Value& value, Read&& read)
    -> std::optional<std::decay_t<std::invoke_result_t<Read&, const Value&>>> {
  if (value.is_null()) return std::nullopt;
  return read(value);
}

// An array, each element through `read`; the first failing element fails the list.
template <typename Read>
auto list_from_value(const Value& value, Read&& read)
    -> std::vector<std::decay_t<std::invoke_result_t<Read&, const Value&>>> {
  if (!value.is_array()) fail_invalid_type(value, "a sequence");
  std::vector<std::decay_t<std::invoke_result_t<Read&, const Value&>>> out;
  out.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) out.push_back(read(element));
  return out;
}

// An object, each member's value through `read`.
template <typename Read>
auto map_from_value(const Value& value, Read&& read)
    -> std::map<std::string, std::decay_t<std::invoke_result_t<Read&, const Value&>>> {
  if (!value.is_object()) fail_invalid_type(value, "a map");
  std::map<std::string, std::decay_t<std::invoke_result_t<Read&, const Value&>>> out;
  for (const auto& [key, member] : value.as_object()) out.emplace_hint(out.end(), key, read(member));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Record reader

// When a field must have a value.
enum class Need {
  required,     // by key and by position
  optional,     // may be absent or null; may be left off the end of the array form
  in_array,     // may be absent by key, but its array element must be there (null allowed)
};

struct FieldSpec {
  std::string_view key;
  Need need = Need::required;
};

struct RecordSpec {
  std::string_view name;               // "Thresholds": expected texts "struct Thresholds" and
                                       // "struct Thresholds with 2 elements"
  std::span<const FieldSpec> fields;   // declaration order
  bool array_form = true;              // Node and Edge are read from objects only
};

// Drives the reading of one record: an object by key (members visited in key order, unknown
// keys handed to `on_other`), an array by position, anything else an invalid type. `on_field` is
// called with the field's index in `spec.fields` and its value, and reads the value into the
// record; a field left without a value keeps whatever default the record has. The first missing
// required field is reported after all members were read, in declaration order.
template <typename OnField, typename OnOther>
void read_record(const Value& value, const RecordSpec& spec, OnField&& on_field, OnOther&& on_other);

// As above; unknown keys are ignored.
template <typename OnField>
void read_record(const Value& value, const RecordSpec& spec, OnField&& on_field) {
  read_record(value, spec, std::forward<OnField>(on_field), [](std::string_view, const Value&) {});
}

// ---------------------------------------------------------------------------------------------
// Reading straight from text

// A value tree parsed with every value's position kept, for reading a record straight from text.
class LocatedDocument {
 public:
  // Like parse(), but a key repeated in any object fails with "duplicate field `{}`".
  explicit LocatedDocument(std::string_view text);
  const Value& root() const { return root_; }
  // The ReadError's message with " at line L column C" of the value it names.
  [[noreturn]] void rethrow_located(const ReadError& error) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> offsets_;  // start offset of each value, in tree walk order; before root_
  Value root_;
};

// Reads one record straight from JSON text: only white space may follow the value, a repeated
// key in any object is an error, and every error message ends with " at line L column C".
template <typename Read>
auto read_from_text(std::string_view text, Read&& read) -> std::invoke_result_t<Read&, const Value&> {
  LocatedDocument document(text);
  try {
    return read(document.root());
  } catch (const ReadError& error) {
    document.rethrow_located(error);
  }
}

// ---------------------------------------------------------------------------------------------
// Field operations of the record writers: each inserts (or replaces) one member.

void put_string_field(Object& object, std::string key, std::string value);
void put_str_field(Object& object, std::string key, std::string_view value);
void put_optional_string_field(Object& object, std::string key, const std::optional<std::string>& value);
void put_bool_field(Object& object, std::string key, bool value);
void put_optional_bool_field(Object& object, std::string key, std::optional<bool> value);
void put_u32_field(Object& object, std::string key, std::uint32_t value);
void put_optional_u32_field(Object& object, std::string key, std::optional<std::uint32_t> value);
void put_u64_field(Object& object, std::string key, std::uint64_t value);
void put_f64_field(Object& object, std::string key, double value);  // null when not finite
void put_value_entry(Object& object, std::string key, Value value);
Value value_list_to_value(const std::vector<Value>& values);

// A list as an array, each element through `write`.
template <typename T, typename Write>
Value list_to_value(const std::vector<T>& list, Write&& write) {
  Array array;
  array.reserve(list.size());
  for (const T& element : list) array.push_back(write(element));
  return Value(std::move(array));
}

// A map as an object, each value through `write`.
template <typename T, typename Write>
Value map_to_value(const std::map<std::string, T>& map, Write&& write) {
  Object object;
  for (const auto& [key, element] : map) object.set(key, write(element));
  return Value(std::move(object));
}

Value string_list_to_value(const std::vector<std::string>& list);

// ---------------------------------------------------------------------------------------------
// Implementation of read_record

namespace detail {
std::string struct_text(std::string_view name);                       // "struct X"
std::string struct_length_text(std::string_view name, std::size_t n);  // "struct X with n elements"
}  // namespace detail

template <typename OnField, typename OnOther>
void read_record(const Value& value, const RecordSpec& spec, OnField&& on_field, OnOther&& on_other) {
  const std::size_t count = spec.fields.size();
  if (value.is_object()) {
    std::vector<bool> seen(count, false);
    for (const auto& [key, member] : value.as_object()) {
      std::size_t index = 0;
      while (index < count && spec.fields[index].key != key) ++index;
      if (index == count) {
        on_other(std::string_view(key), member);
        continue;
      }
      seen[index] = true;
      on_field(index, member);
    }
    for (std::size_t index = 0; index < count; ++index) {
      if (!seen[index] && spec.fields[index].need == Need::required) {
        fail_missing_field(spec.fields[index].key, value);
      }
    }
    return;
  }
  if (value.is_array() && spec.array_form) {
    const Array& elements = value.as_array();
    for (std::size_t index = 0; index < count; ++index) {
      if (index < elements.size()) {
        on_field(index, elements[index]);
      } else if (spec.fields[index].need != Need::optional) {
        fail_invalid_length(index, detail::struct_length_text(spec.name, count), value);
      }
    }
    if (elements.size() > count) fail_invalid_length(elements.size(), "fewer elements in array", value);
    return;
  }
  fail_invalid_type(value, detail::struct_text(spec.name));
}

}  // namespace quorvix::plugin_api::json
