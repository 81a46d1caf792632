#include "quorvix/graph/finalize.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "quorvix/graph/attrs.hpp"

namespace quorvix::graph {

namespace {

using plugin_api::Edge;
using plugin_api::Node;

struct EdgeKey {
  std::string_view source;
  std::string_view target;
  std::string_view kind;
  bool operator==(const EdgeKey&) const = default;
};

struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& key) const {
    const std::hash<std::string_view> hash;
    std::size_t seed = hash(key.source);
    seed ^= hash(key.target) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    seed ^= hash(key.kind) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
  }
};

// Marks the edges to keep; the keys view the edges in place, so nothing may move them meanwhile.
std::vector<bool> edges_to_keep(const std::vector<Edge>& edges) {
  std::vector<bool> keep(edges.size(), false);
  std::unordered_set<EdgeKey, EdgeKeyHash> seen;
  seen.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& edge = edges[i];
    if (edge.source == edge.target) continue;
    keep[i] = seen.insert(EdgeKey{edge.source, edge.target, edge.kind}).second;
  }
  return keep;
}

}  // namespace

void drop_unreferenced_externals(std::vector<Node>& nodes, const std::unordered_set<std::string_view>& targets) {
  std::erase_if(nodes, [&](const Node& node) { return is_external(node) && !targets.contains(node.id); });
}

void finalize_graph(plugin_api::Graph& graph) {
  const std::vector<bool> keep = edges_to_keep(graph.edges);

  // Nodes go first: the target set views the edges, which are moved afterwards.
  {
    std::unordered_set<std::string_view> targets;
    targets.reserve(graph.edges.size());
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
      if (keep[i]) targets.insert(graph.edges[i].target);
    }
    drop_unreferenced_externals(graph.nodes, targets);
  }
  std::stable_sort(graph.nodes.begin(), graph.nodes.end(),
                   [](const Node& a, const Node& b) { return a.id < b.id; });

  std::vector<Edge> kept;
  kept.reserve(graph.edges.size());
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(graph.edges[i]));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Edge& a, const Edge& b) {
    return std::tie(a.source, a.target, a.kind) < std::tie(b.source, b.target, b.kind);
  });
  graph.edges = std::move(kept);
}

}  // namespace quorvix::graph
