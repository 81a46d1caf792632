#include "quorvix/plugin_api/edge.hpp"

#include <array>

#include "flattened_attributes.hpp"
#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::plugin_api {

json::Value edge_to_value(const Edge& edge) {
  json::Object object = attributes_object(edge.attributes);
  json::put_string_field(object, "source", edge.source);
  json::put_string_field(object, "target", edge.target);
  json::put_string_field(object, "kind", edge.kind);
  if (edge.line) json::put_u32_field(object, "line", *edge.line);
  return json::Value(std::move(object));
}

Edge read_edge_map(const json::Value& value) {
  static constexpr std::array<json::FieldSpec, 4> fields = {{
      {"source", json::Need::required},
      {"target", json::Need::required},
      {"kind", json::Need::required},
      {"line", json::Need::optional},
  }};
  static constexpr json::RecordSpec spec{"Edge", fields, false};
  Edge edge;
  edge.attributes = read_with_attributes(value, spec, [&](std::size_t field, const json::Value& member) {
    switch (field) {
      case 0: edge.source = json::string_from_value(member); break;
      case 1: edge.target = json::string_from_value(member); break;
      case 2: edge.kind = json::string_from_value(member); break;
      case 3: edge.line = json::optional_from_value(member, json::u32_from_value); break;
    }
  });
  return edge;
}

}  // namespace quorvix::plugin_api
