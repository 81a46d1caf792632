#pragma once

#include <vector>

#include "quorvix/graph/attrs.hpp"
#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// Finds the strongly connected components of two or more nodes over the flow edges, drops those
// whose members all have a crate but not the same one, and classes the rest "mutual" (two
// members) or "chain". Sets the node attribute "cycle" to the kind on every member and removes
// it from every other node. Component and member order follow the node and edge order.
std::vector<CycleGroup> annotate_cycles(plugin_api::Graph& graph, const FlowKinds& flow_kinds);

}  // namespace quorvix::graph
