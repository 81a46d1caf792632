#include "quorvix/graph/finalize.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "quorvix/graph/attrs.hpp"

namespace quorvix::graph {

namespace {

using plugin_api::Edge;
using plugin_api::Node;

// Distinct texts numbered by their byte order, so edges sort and compare on small integers
// instead of long paths with shared prefixes.
class TextRanks {
 public:
  std::uint32_t add(std::string_view text) {
    const auto [entry, added] = numbers_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(text);
    return entry->second;
  }

  // Call once every text was added; turns the numbers `add` gave into byte-order ranks.
  std::vector<std::uint32_t> ranks() const {
    std::vector<std::uint32_t> order(texts_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return texts_[a] < texts_[b]; });
    std::vector<std::uint32_t> rank(texts_.size());
    for (std::uint32_t position = 0; position < order.size(); ++position) rank[order[position]] = position;
    return rank;
  }

 private:
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
  std::vector<std::string_view> texts_;
};

struct EdgeKey {
  std::uint32_t source;
  std::uint32_t target;
  std::uint32_t kind;
  auto operator<=>(const EdgeKey&) const = default;
};

}  // namespace

void drop_unreferenced_externals(std::vector<Node>& nodes, const std::unordered_set<std::string_view>& targets) {
  std::erase_if(nodes, [&](const Node& node) { return is_external(node) && !targets.contains(node.id); });
}

void finalize_graph(plugin_api::Graph& graph) {
  std::vector<Edge>& edges = graph.edges;

  // The views below point into the edges, which therefore stay in place until the very end.
  TextRanks endpoints;
  TextRanks kinds;
  std::vector<EdgeKey> keys(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    keys[i] = {endpoints.add(edges[i].source), endpoints.add(edges[i].target), kinds.add(edges[i].kind)};
  }
  const auto endpoint_rank = endpoints.ranks();
  const auto kind_rank = kinds.ranks();
  for (auto& key : keys) key = {endpoint_rank[key.source], endpoint_rank[key.target], kind_rank[key.kind]};

  // Sorting stably by key puts repeated edges next to each other with the first one leading.
  std::vector<std::size_t> order;
  order.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (keys[i].source != keys[i].target) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  order.erase(std::unique(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] == keys[b]; }),
              order.end());

  std::unordered_set<std::string_view> targets;
  targets.reserve(order.size());
  for (std::size_t i : order) targets.insert(edges[i].target);
  drop_unreferenced_externals(graph.nodes, targets);
  std::stable_sort(graph.nodes.begin(), graph.nodes.end(), [](const Node& a, const Node& b) { return a.id < b.id; });

  std::vector<Edge> kept;
  kept.reserve(order.size());
  for (std::size_t i : order) kept.push_back(std::move(edges[i]));
  edges = std::move(kept);
}

}  // namespace quorvix::graph
