#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "quorvix/plugin_api/node.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// Drops self-loops, repeated (source, target, kind) edges (the first is kept) and external nodes
// that no kept edge targets; sorts nodes by id and edges by source, target and kind (stable).
void finalize_graph(plugin_api::Graph& graph);

// Removes the external nodes whose id is not in `targets`, keeping the order of the rest.
void drop_unreferenced_externals(std::vector<plugin_api::Node>& nodes,
                                 const std::unordered_set<std::string_view>& targets);

}  // namespace quorvix::graph
