#pragma once

#include <string>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// The metrics averaged into a level's statistics, in the order they are computed.
const std::vector<std::string>& averaged_metrics();

// Metric key -> mean of its positive values over the internal nodes, through num_attr; metrics
// no internal node has a positive value for get no entry.
plugin_api::AttrMap compute_stats(const plugin_api::Graph& graph);

}  // namespace quorvix::graph
