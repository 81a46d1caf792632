/*
 * Converts a Node to and from a JSON object, where the node's fixed string fields sit in the same
 * object as its free-form attributes.
 */
#include "quorvix/plugin_api/node.hpp"

#include <array>

#include "flattened_attributes.hpp"
#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::plugin_api {

json::Value node_to_value(const Node& node) {
  // The attributes make the base object, and the fixed fields are put onto it afterwards.
  json::Object object = attributes_object(node.attributes);
  json::put_string_field(object, "id", node.id);
  json::put_string_field(object, "kind", node.kind);
  json::put_string_field(object, "name", node.name);
  // A node without a parent writes no "parent" member.
  if (node.parent) json::put_string_field(object, "parent", *node.parent);
  return json::Value(std::move(object));
}

Node read_node_map(const json::Value& value) {
  static constexpr std::array<json::FieldSpec, 4> fields = {{
      {"id", json::Need::required},
      {"kind", json::Need::required},
      {"name", json::Need::required},
      {"parent", json::Need::optional},
  }};
  static constexpr json::RecordSpec spec{"Node", fields, false};
  Node node;
  node.attributes = read_with_attributes(value, spec, [&](std::size_t field, const json::Value& member) {
    // The case numbers are positions in `fields`, so reordering or inserting an entry in the spec
    // means renumbering these cases.
    switch (field) {
      case 0: node.id = json::string_from_value(member); break;
      case 1: node.kind = json::string_from_value(member); break;
      case 2: node.name = json::string_from_value(member); break;
      case 3: node.parent = json::optional_string_from_value(member); break;
    }
  });
  return node;
}

}  // namespace quorvix::plugin_api
