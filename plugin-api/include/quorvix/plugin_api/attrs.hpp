#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace quorvix::plugin_api {

// Declared type of an attribute in its description; values carry their own kind.
enum class ValueType { Bool, Int, Float, Str };

// Exactly one of boolean, signed 64-bit integer, 64-bit float or text, in that order.
using AttrValue = std::variant<bool, std::int64_t, double, std::string>;

// Attribute maps are ordered by the bytes of the key (std::string compares as unsigned bytes).
using AttrMap = std::map<std::string, AttrValue>;

}  // namespace quorvix::plugin_api
