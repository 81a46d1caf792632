#include "quorvix/graph/stats.hpp"

#include <cmath>

#include "quorvix/graph/attrs.hpp"

namespace quorvix::graph {

const std::vector<std::string>& averaged_metrics() {
  static const std::vector<std::string> keys{
      "cyclomatic", "cognitive", "fan_in", "fan_out", "hk",     "mi",   "mi_sei", "sloc", "cloc",
      "blank",      "tloc",      "length", "vocabulary", "volume", "effort", "time", "bugs"};
  return keys;
}

std::vector<double> metric_values(const std::vector<plugin_api::Node>& nodes, const std::string& key) {
  std::vector<double> values;
  for (const auto& node : nodes) {
    if (is_external(node)) continue;
    const double value = numeric_attr(node, key).value_or(0.0);
    if (value > 0 && std::isfinite(value)) values.push_back(value);
  }
  return values;
}

plugin_api::AttrMap compute_stats(const plugin_api::Graph& graph) {
  plugin_api::AttrMap stats;
  for (const auto& key : averaged_metrics()) {
    const auto values = metric_values(graph.nodes, key);
    if (values.empty()) continue;
    double sum = 0.0;
    for (double value : values) sum += value;
    const double mean = sum / static_cast<double>(values.size());
    if (mean > 0) stats.emplace(key, num_attr(mean));
  }
  return stats;
}

}  // namespace quorvix::graph
