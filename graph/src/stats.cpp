#include "quorvix/graph/stats.hpp"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "quorvix/graph/attrs.hpp"

namespace quorvix::graph {

const std::vector<std::string>& averaged_metrics() {
  static const std::vector<std::string> keys{
      "cyclomatic", "cognitive", "fan_in", "fan_out", "hk",     "mi",   "mi_sei", "sloc", "cloc",
      "blank",      "tloc",      "length", "vocabulary", "volume", "effort", "time", "bugs"};
  return keys;
}

plugin_api::AttrMap compute_stats(const plugin_api::Graph& graph) {
  const std::vector<std::string>& keys = averaged_metrics();
  std::unordered_map<std::string_view, std::size_t> index_of;
  for (std::size_t i = 0; i < keys.size(); ++i) index_of.emplace(keys[i], i);

  // One walk over each node's attributes instead of a look-up per metric; every metric still
  // adds its values up in node order, which fixes the rounding of the sum.
  std::vector<double> sums(keys.size(), 0.0);
  std::vector<std::size_t> counts(keys.size(), 0);
  for (const auto& node : graph.nodes) {
    if (is_external(node)) continue;
    for (const auto& [key, stored] : node.attributes) {
      const auto metric = index_of.find(key);
      if (metric == index_of.end()) continue;
      const double value = numeric_value(stored).value_or(0.0);
      if (!(value > 0 && std::isfinite(value))) continue;
      sums[metric->second] += value;
      ++counts[metric->second];
    }
  }

  plugin_api::AttrMap stats;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (counts[i] == 0) continue;
    const double mean = sums[i] / static_cast<double>(counts[i]);
    if (mean > 0) stats.emplace(keys[i], num_attr(mean));
  }
  return stats;
}

}  // namespace quorvix::graph
