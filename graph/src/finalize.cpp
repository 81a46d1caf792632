#include "quorvix/graph/finalize.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "quorvix/graph/attrs.hpp"
#include "id_numbers.hpp"
#include "quorvix/workers/in_order.hpp"
#include "text_numbers.hpp"

namespace quorvix::graph {

namespace {

using plugin_api::Edge;
using plugin_api::Node;

// An edge's sort key with its position last, so an unstable sort keeps repeated edges in their
// original order.
struct EdgeKey {
  std::uint32_t source;
  std::uint32_t target;
  std::uint32_t kind;
  std::uint32_t position;
  auto operator<=>(const EdgeKey&) const = default;
  bool same_edge(const EdgeKey& other) const {
    return source == other.source && target == other.target && kind == other.kind;
  }
};

// Puts the edge at old position from[k] at position k, in place, following each cycle of the
// permutation once; `from` names every position once. A second array of a million edges would
// cost more in fresh pages than the moves themselves. The edges a cycle visits lie anywhere:
// each is fetched a few steps before it is moved, so that the cache misses overlap.
void permute_in_place(std::vector<Edge>& edges, const std::vector<std::uint32_t>& from) {
  constexpr std::size_t kAhead = 8;
  const auto fetch = [&](std::size_t at) {
    const auto* bytes = reinterpret_cast<const char*>(&edges[at]);
    for (std::size_t offset = 0; offset < sizeof(Edge); offset += 64) __builtin_prefetch(bytes + offset);
  };
  std::vector<bool> placed(edges.size(), false);
  for (std::size_t start = 0; start < edges.size(); ++start) {
    if (placed[start] || from[start] == start) continue;
    Edge lifted = std::move(edges[start]);
    std::size_t ahead = start;
    for (std::size_t step = 0; step < kAhead && from[ahead] != start; ++step) fetch(ahead = from[ahead]);
    std::size_t at = start;
    for (std::size_t next = from[at]; next != start; at = next, next = from[at]) {
      if (from[ahead] != start) fetch(ahead = from[ahead]);
      edges[at] = std::move(edges[next]);
      placed[at] = true;
    }
    edges[at] = std::move(lifted);
    placed[at] = true;
  }
}

}  // namespace

void finalize_graph(plugin_api::Graph& graph) {
  std::vector<Node>& nodes = graph.nodes;
  std::vector<Edge>& edges = graph.edges;

  // Node ids are numbered first, so that nodes too sort on ranks.
  TextNumbers endpoints(nodes.size());
  const std::vector<std::uint32_t> node_number = node_numbers(endpoints, nodes);
  const auto [source_number, target_number] = endpoint_numbers(endpoints, edges);
  TextNumbers kinds;
  std::vector<EdgeKey> keys;
  keys.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const std::uint32_t source = source_number[i];
    const std::uint32_t target = target_number[i];
    if (source != target) keys.push_back({source, target, kinds.number(edges[i].kind), static_cast<std::uint32_t>(i)});
  }
  const auto endpoint_rank = endpoints.byte_order_ranks();
  const auto kind_rank = kinds.byte_order_ranks();
  std::vector<bool> targeted(endpoints.size(), false);
  for (auto& key : keys) {
    targeted[key.target] = true;
    key = {endpoint_rank[key.source], endpoint_rank[key.target], kind_rank[key.kind], key.position};
  }

  // Sorted by key and position, repeated edges lie next to each other with the first one leading.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end(), [](const EdgeKey& a, const EdgeKey& b) { return a.same_edge(b); }),
             keys.end());

  // Surviving nodes stably sorted by id rank, then moved once into place.
  std::vector<std::uint32_t> node_order;
  node_order.reserve(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (!is_external(nodes[i]) || targeted[node_number[i]]) node_order.push_back(i);
  }
  std::stable_sort(node_order.begin(), node_order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return endpoint_rank[node_number[a]] < endpoint_rank[node_number[b]];
  });
  // Each moves to a place of its own, so batches of them move on the workers.
  std::vector<Node> sorted_nodes(node_order.size());
  constexpr std::size_t batch = 4096;
  workers::for_each_batch(node_order.size(), batch, [&](std::size_t first, std::size_t end) {
    for (std::size_t k = first; k < end; ++k) sorted_nodes[k] = std::move(nodes[node_order[k]]);
  });

  // The kept edges in order, then the dropped ones, which are cut off.
  std::vector<std::uint32_t> from;
  from.reserve(edges.size());
  std::vector<bool> kept(edges.size(), false);
  for (const EdgeKey& key : keys) {
    from.push_back(key.position);
    kept[key.position] = true;
  }
  for (std::uint32_t i = 0; i < edges.size(); ++i) {
    if (!kept[i]) from.push_back(i);
  }
  permute_in_place(edges, from);
  edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(keys.size()), edges.end());
  nodes = std::move(sorted_nodes);
}

}  // namespace quorvix::graph
