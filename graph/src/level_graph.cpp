#include "quorvix/graph/level_graph.hpp"

namespace quorvix::graph {

// Every member is held by value, so a member-wise copy already shares nothing.
LevelGraph clone_level_graph(const LevelGraph& level) { return level; }

}  // namespace quorvix::graph
