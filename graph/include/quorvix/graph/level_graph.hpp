#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/edge.hpp"
#include "quorvix/plugin_api/json.hpp"
#include "quorvix/plugin_api/level.hpp"
#include "quorvix/plugin_api/node.hpp"

namespace quorvix::graph {

using plugin_api::AttributeGroup;
using plugin_api::AttributeSpec;
using plugin_api::AttrMap;
using plugin_api::AttrValue;
using plugin_api::CycleKindSpec;
using plugin_api::Dictionary;
using plugin_api::Edge;
using plugin_api::EdgeKindSpec;
using plugin_api::Grouping;
using plugin_api::Node;
using plugin_api::NodeKindSpec;

// One dependency cycle: its kind ("mutual" or "chain") and its member ids in detection order.
struct CycleGroup {
  std::string kind;
  std::vector<std::string> nodes;
};

// Display hints of a level; every list holds attribute keys.
struct LevelUi {
  std::optional<std::string> default_sort;
  std::vector<std::string> sort_metrics;
  std::vector<std::string> size_metrics;
  std::vector<std::string> card_metrics;
  std::vector<std::string> columns;
  std::vector<std::string> summary_metrics;
  std::optional<Grouping> grouping;
};

// One analysed level of a snapshot with the dictionaries that describe it.
struct LevelGraph {
  Dictionary<EdgeKindSpec> edge_kinds;
  Dictionary<AttributeSpec> node_attributes;
  Dictionary<AttributeSpec> edge_attributes;
  Dictionary<AttributeGroup> attribute_groups;
  Dictionary<NodeKindSpec> node_kinds;
  Dictionary<CycleKindSpec> cycle_kinds;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<CycleGroup> cycles;
  AttrMap stats;  // metric key -> mean over the internal nodes
  LevelUi ui;
};

// An independent copy, for re-evaluating a stored level without touching it.
LevelGraph clone_level_graph(const LevelGraph& level);

// JSON forms. Readers accept an object by key or an array by position and throw
// plugin_api::json::ReadError with the record readers' fixed messages.
// Whether a level graph's value holds its nodes and edges, or empty arrays in their place for a
// writer that writes them one at a time.
enum class NodesAndEdges { included, left_empty };
plugin_api::json::Value level_graph_to_value(const LevelGraph& level,
                                             NodesAndEdges content = NodesAndEdges::included);
LevelGraph level_graph_from_value(const plugin_api::json::Value& value);
plugin_api::json::Value level_ui_to_value(const LevelUi& ui);
LevelUi level_ui_from_value(const plugin_api::json::Value& value);
plugin_api::json::Value cycle_group_to_value(const CycleGroup& group);
CycleGroup cycle_group_from_value(const plugin_api::json::Value& value);

// An array of strings ("a sequence", then "a string" for a wrong element).
std::vector<std::string> strings_from_json_array(const plugin_api::json::Value& value);

}  // namespace quorvix::graph
