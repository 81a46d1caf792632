#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "quorvix/plugin_api/json.hpp"

namespace quorvix::plugin_api {

// Declared type of an attribute in its description; values carry their own kind.
enum class ValueType { Bool, Int, Float, Str };

// Exactly one of boolean, signed 64-bit integer, 64-bit float or text, in that order.
using AttrValue = std::variant<bool, std::int64_t, double, std::string>;

// Attribute maps are ordered by the bytes of the key (std::string compares as unsigned bytes).
using AttrMap = std::map<std::string, AttrValue>;

// Untagged: a boolean, an integer, a float (null when not finite) or a string.
json::Value attr_value_to_value(const AttrValue& value);
// Tries boolean, signed 64-bit integer, any other number as float, string; anything else fails
// with "data did not match any variant of untagged enum AttrValue".
AttrValue read_attr_value(const json::Value& value);

// "bool", "int", "float" or "str".
json::Value value_type_to_value(ValueType type);
// The name as a string, or the enumeration's single-key object form.
ValueType value_type_from_value(const json::Value& value);

}  // namespace quorvix::plugin_api
