/*
 * Builds an AttributeSpec from its value type and label, and supplies the default node kinds,
 * where only "external" sets the external flag, and the two default cycle kinds, "chain" and
 * "mutual".
 */
#include "quorvix/plugin_api/level.hpp"

namespace quorvix::plugin_api {

AttributeSpec AttributeSpec::make(ValueType type, std::string label) {
  AttributeSpec spec;
  spec.value_type = type;
  spec.label = std::move(label);
  return spec;
}

Dictionary<NodeKindSpec> default_node_kinds() {
  return {
      {"external", {"Library", "Libraries", "#f6e2c0", "#b3801f", true}},
      {"file", {"File", "Files", "#dbe9f4", "#4d6f9c", std::nullopt}},
  };
}

Dictionary<CycleKindSpec> default_cycle_kinds() {
  return {
      {"chain", {"Chain", "Three or more nodes forming a dependency cycle (A → B → C → A)."}},
      {"mutual", {"Mutual", "Two nodes that directly depend on each other (A ↔ B)."}},
  };
}

}  // namespace quorvix::plugin_api
