#include "quorvix/graph/finalize.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "quorvix/graph/attrs.hpp"
#include "id_numbers.hpp"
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

// Puts the element at old position from[k] at position k, in place, following each cycle of the
// permutation once; `from` names every position once. A second array of a million edges (or of
// the nodes) would cost more in fresh pages than the moves themselves. The elements a cycle
// visits lie anywhere: each is fetched a few steps before it is moved, so that the cache misses
// overlap.
template <typename Element>
void permute_in_place(std::vector<Element>& elements, const std::vector<std::uint32_t>& from) {
  constexpr std::size_t kAhead = 8;
  const auto fetch = [&](std::size_t at) {
    const auto* bytes = reinterpret_cast<const char*>(&elements[at]);
    for (std::size_t offset = 0; offset < sizeof(Element); offset += 64) __builtin_prefetch(bytes + offset);
  };
  std::vector<bool> placed(elements.size(), false);
  for (std::size_t start = 0; start < elements.size(); ++start) {
    if (placed[start] || from[start] == start) continue;
    Element lifted = std::move(elements[start]);
    std::size_t ahead = start;
    for (std::size_t step = 0; step < kAhead && from[ahead] != start; ++step) fetch(ahead = from[ahead]);
    std::size_t at = start;
    for (std::size_t next = from[at]; next != start; at = next, next = from[at]) {
      if (from[ahead] != start) fetch(ahead = from[ahead]);
      elements[at] = std::move(elements[next]);
      placed[at] = true;
    }
    elements[at] = std::move(lifted);
    placed[at] = true;
  }
}

// The kept positions in their order, then the dropped ones, put in place; the dropped ones are cut off.
template <typename Element>
void keep_in_order(std::vector<Element>& elements, std::vector<std::uint32_t> from) {
  const std::size_t kept_count = from.size();
  from.reserve(elements.size());
  std::vector<bool> kept(elements.size(), false);
  for (std::uint32_t position : from) kept[position] = true;
  for (std::uint32_t i = 0; i < elements.size(); ++i) {
    if (!kept[i]) from.push_back(i);
  }
  permute_in_place(elements, from);
  elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(kept_count), elements.end());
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

  // Surviving nodes stably sorted by id rank. They come mostly in that order already, and few move.
  std::vector<std::uint32_t> node_order;
  node_order.reserve(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (!is_external(nodes[i]) || targeted[node_number[i]]) node_order.push_back(i);
  }
  std::stable_sort(node_order.begin(), node_order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return endpoint_rank[node_number[a]] < endpoint_rank[node_number[b]];
  });
  keep_in_order(nodes, std::move(node_order));

  std::vector<std::uint32_t> edge_order;
  edge_order.reserve(edges.size());
  for (const EdgeKey& key : keys) edge_order.push_back(key.position);
  keep_in_order(edges, std::move(edge_order));
}

}  // namespace quorvix::graph
