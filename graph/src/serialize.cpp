#include "quorvix/graph/serialize.hpp"

#include "quorvix/plugin_api/json.hpp"

namespace quorvix::graph {

std::string snapshot_to_json_text(const Snapshot& snapshot, JsonLayout layout) {
  plugin_api::json::Value value = snapshot_to_value(snapshot);
  plugin_api::json::canonicalize_value(value);
  return layout == JsonLayout::indented ? plugin_api::json::write_indented(value)
                                        : plugin_api::json::write_compact(value);
}

}  // namespace quorvix::graph
