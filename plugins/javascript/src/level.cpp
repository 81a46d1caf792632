/*
 * Builds a file-level description. It has one "uses" edge kind, four typed and labelled node
 * attributes, and the default node and cycle kinds.
 */
#include "quorvix/plugin_javascript/level.hpp"

namespace quorvix::plugin_javascript {

using plugin_api::AttributeSpec;
using plugin_api::ValueType;

plugin_api::Level ecmascript_level(std::string name) {
  plugin_api::Level level;
  level.name = std::move(name);
  level.edge_kinds["uses"] = {true, "uses", "Import dependency — this file imports from the other."};
  level.node_attributes["path"] = AttributeSpec::make(ValueType::Str, "Path");
  level.node_attributes["loc"] = AttributeSpec::make(ValueType::Int, "Lines");
  level.node_attributes["visibility"] = AttributeSpec::make(ValueType::Str, "Visibility");
  // Package nodes made from bare specifiers carry this flag. The tests show it as external=true on
  // ext: nodes.
  level.node_attributes["external"] = AttributeSpec::make(ValueType::Bool, "External");
  level.node_kinds = plugin_api::default_node_kinds();
  level.cycle_kinds = plugin_api::default_cycle_kinds();
  return level;
}

}  // namespace quorvix::plugin_javascript
