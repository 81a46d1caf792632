#pragma once

#include <string>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/node.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// The metrics averaged into a level's statistics, in the order they are computed.
const std::vector<std::string>& averaged_metrics();

// Positive finite Int or Float values of `key` over the internal nodes, in node order.
std::vector<double> metric_values(const std::vector<plugin_api::Node>& nodes, const std::string& key);

// Metric key -> mean of its positive values over the internal nodes, through num_attr; metrics
// no internal node has a positive value for get no entry.
plugin_api::AttrMap compute_stats(const plugin_api::Graph& graph);

}  // namespace quorvix::graph
