/*
 * Marks dependency cycles with Kosaraju's two-pass search. flow_pairs turns flow edges into
 * node-index pairs and pack builds successor lists from them. post_order runs the first
 * depth-first pass, and components walks the transposed lists in reverse post-order, so each tree
 * it grows is one strongly connected component. annotate_cycles then drops single nodes and
 * cross-crate components, records the groups and rewrites the "cycle" attribute on every node.
 */
#include "quorvix/graph/cycles.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "adjacency.hpp"
#include "flow_edges.hpp"
#include "id_numbers.hpp"
#include "text_numbers.hpp"

namespace quorvix::graph {

namespace {

// Flow edges as (source index, target index), in edge order.
std::vector<std::pair<std::size_t, std::size_t>> flow_pairs(const plugin_api::Graph& graph,
                                                            const FlowKinds& flow_kinds) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  if (graph.edges.empty() || flow_kinds.empty()) return pairs;

  TextNumbers ids(graph.nodes.size());
  const std::vector<std::uint32_t> node_number = node_numbers(ids, graph.nodes);
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> index_of(ids.size(), kNone);
  // When two nodes share an id, the later one wins, so edges naming that id reach only it.
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) index_of[node_number[i]] = i;  // later wins

  const auto& edges = graph.edges;
  const auto [source_number, target_number] = endpoint_numbers(ids, edges);
  // A number with no node, such as an endpoint id that no node carries, maps to kNone, and its
  // edge is skipped.
  const auto index = [&](std::uint32_t number) { return number < index_of.size() ? index_of[number] : kNone; };
  const std::vector<bool> flows = flow_edge_flags(edges, flow_kinds);
  pairs.reserve(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!flows[i]) continue;
    const std::size_t source = index(source_number[i]);
    const std::size_t target = index(target_number[i]);
    // Self-loops are dropped as well, since they cannot join two nodes into one component.
    if (source == kNone || target == kNone || source == target) continue;
    pairs.emplace_back(source, target);
  }
  return pairs;
}

// Each predecessor list in ascending source order.
Adjacency transpose(const Adjacency& successors) {
  std::vector<std::pair<std::size_t, std::size_t>> reversed;
  reversed.reserve(successors.neighbours.size());
  // Visiting sources in ascending order, with pack keeping pair order, is what leaves each
  // predecessor list ascending.
  for (std::size_t source = 0; source < successors.size(); ++source) {
    for (std::size_t target : successors.of(source)) reversed.emplace_back(target, source);
  }
  return pack(successors.size(), reversed);
}

// Depth-first post-order over the successors, with an explicit stack of (node, next successor).
std::vector<std::size_t> post_order(const Adjacency& successors) {
  const std::size_t n = successors.size();
  std::vector<bool> visited(n, false);
  std::vector<std::size_t> order;
  order.reserve(n);
  // An explicit stack keeps a long dependency chain from exhausting the call stack.
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (visited[start]) continue;
    visited[start] = true;
    stack.emplace_back(start, 0);
    while (!stack.empty()) {
      // These references into the top entry are used only before the push below, which may
      // reallocate the stack and leave them dangling.
      auto& [node, next] = stack.back();
      const auto node_successors = successors.of(node);
      if (next < node_successors.size()) {
        const std::size_t successor = node_successors[next++];
        if (!visited[successor]) {
          visited[successor] = true;
          stack.emplace_back(successor, 0);
        }
      } else {
        // A node is emitted once all its successors are done. For edges a→b, b→a, b→c, starting at
        // a, the order is c, b, a.
        order.push_back(node);
        stack.pop_back();
      }
    }
  }
  return order;
}

// Components in reverse post-order over the predecessors; members in the pop order of a stack.
std::vector<std::vector<std::size_t>> components(const Adjacency& predecessors, const std::vector<std::size_t>& order) {
  std::vector<bool> visited(predecessors.size(), false);
  std::vector<std::vector<std::size_t>> found;
  std::vector<std::size_t> stack;
  std::vector<std::size_t> members;
  // Taking the last-finished node first over the reversed edges confines each search to one
  // component. With the order c, b, a, the search from a collects {a, b}, and c then stands alone
  // and is dropped.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (visited[*it]) continue;
    visited[*it] = true;
    members.clear();
    stack.push_back(*it);
    while (!stack.empty()) {
      const std::size_t node = stack.back();
      stack.pop_back();
      members.push_back(node);
      for (std::size_t predecessor : predecessors.of(node)) {
        if (!visited[predecessor]) {
          visited[predecessor] = true;
          stack.push_back(predecessor);
        }
      }
    }
    // Only components that can be cycles are kept: most nodes are alone in theirs.
    if (members.size() >= 2) found.push_back(members);
  }
  return found;
}

// The "crate" string attribute, else the id before its last "/src/", else none.
std::optional<std::string_view> crate_of(const plugin_api::Node& node) {
  const auto attribute = node.attributes.find("crate");
  if (attribute != node.attributes.end()) {
    if (const auto* text = std::get_if<std::string>(&attribute->second)) return *text;
  }
  // An id such as ws/core/src/lib.rs yields ws/core; the last "/src/" is the one used.
  const std::size_t at = node.id.rfind("/src/");
  if (at == std::string::npos) return std::nullopt;
  return std::string_view(node.id).substr(0, at);
}

// Cycles across crates are not reported; a member without a crate lets the cycle through.
bool spans_crates(const std::vector<plugin_api::Node>& nodes, const std::vector<std::size_t>& members) {
  // The first member's crate is the reference. The loop returns false at the first member without
  // a crate and otherwise reports whether any member's crate differs.
  const auto first = crate_of(nodes[members.front()]);
  if (!first) return false;
  bool differs = false;
  for (std::size_t member : members) {
    const auto crate = crate_of(nodes[member]);
    if (!crate) return false;
    differs = differs || *crate != *first;
  }
  return differs;
}

}  // namespace

std::vector<CycleGroup> annotate_cycles(plugin_api::Graph& graph, const FlowKinds& flow_kinds) {
  std::vector<CycleGroup> groups;
  if (graph.nodes.empty()) return groups;

  const Adjacency successors = pack(graph.nodes.size(), flow_pairs(graph, flow_kinds));
  const auto order = post_order(successors);
  const auto found = components(transpose(successors), order);

  // Each entry points to one of the string literals below; nullptr marks a node that is in no kept
  // cycle.
  std::vector<const char*> kind_of(graph.nodes.size(), nullptr);
  for (const auto& members : found) {
    if (spans_crates(graph.nodes, members)) continue;
    const char* kind = members.size() == 2 ? "mutual" : "chain";
    CycleGroup group{kind, {}};
    group.nodes.reserve(members.size());
    for (std::size_t member : members) {
      kind_of[member] = kind;
      group.nodes.push_back(graph.nodes[member].id);
    }
    groups.push_back(std::move(group));
  }

  // Every node is rewritten, so a "cycle" left by an earlier call on the same graph disappears
  // once its cycle is gone.
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
    auto& attributes = graph.nodes[i].attributes;
    if (kind_of[i] != nullptr) {
      attributes["cycle"] = std::string(kind_of[i]);
    } else {
      attributes.erase("cycle");
    }
  }
  return groups;
}

}  // namespace quorvix::graph
