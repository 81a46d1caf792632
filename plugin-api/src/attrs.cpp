#include "quorvix/plugin_api/attrs.hpp"

#include <array>
#include <limits>

#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::plugin_api {

namespace {

constexpr std::array<std::string_view, 4> value_type_names = {"bool", "int", "float", "str"};

}  // namespace

json::Value attr_value_to_value(const AttrValue& value) {
  struct Writer {
    json::Value operator()(bool flag) const { return json::Value::boolean(flag); }
    json::Value operator()(std::int64_t number) const { return json::Value::integer(number); }
    json::Value operator()(double number) const { return json::Value::floating(number); }
    json::Value operator()(const std::string& text) const { return json::Value(text); }
  };
  return std::visit(Writer{}, value);
}

AttrValue read_attr_value(const json::Value& value) {
  using Kind = json::Value::Kind;
  switch (value.kind()) {
    case Kind::boolean: return value.as_bool();
    case Kind::unsigned_integer:
      if (value.as_unsigned() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.as_unsigned());
      }
      return static_cast<double>(value.as_unsigned());
    case Kind::negative_integer: return value.as_negative();
    case Kind::floating: return value.as_float();
    case Kind::string: return value.as_string();
    default: json::fail("data did not match any variant of untagged enum AttrValue", value);
  }
}

json::Value value_type_to_value(ValueType type) {
  return json::Value(value_type_names[static_cast<std::size_t>(type)]);
}

ValueType value_type_from_value(const json::Value& value) {
  return static_cast<ValueType>(json::variant_from_value(value, value_type_names));
}

}  // namespace quorvix::plugin_api
