#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

// Builds the self-describing "files" level: the plugin's description merged
// with the metric and coupling catalogues and the plugin's thresholds, cut to
// what the graph holds, with the display hints. Never fails.
graph::LevelGraph assemble_level(std::optional<plugin_api::Level> level, plugin_api::Graph graph,
                                 std::vector<graph::CycleGroup> cycles, plugin_api::AttrMap stats,
                                 const std::map<std::string, plugin_api::Thresholds>& thresholds);

// Internal unless the node says it is external or its declared kind is.
bool is_internal_node(const plugin_api::Node& node, const plugin_api::Dictionary<plugin_api::NodeKindSpec>& node_kinds);

// The entries of `defaults`, in order, that are "kind" or in `keys`.
std::vector<std::string> attribute_keys_with_kind(const std::vector<std::string>& defaults,
                                                  const std::set<std::string>& keys);

}  // namespace quorvix::cli
