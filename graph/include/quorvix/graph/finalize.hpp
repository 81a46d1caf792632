#pragma once

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// Drops self-loops, repeated (source, target, kind) edges (the first is kept) and external nodes
// that no kept edge targets; sorts nodes by id and edges by source, target and kind (stable).
void finalize_graph(plugin_api::Graph& graph);

}  // namespace quorvix::graph
