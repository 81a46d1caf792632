#include "quorvix/graph/cycles.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quorvix::graph {

namespace {

using Adjacency = std::vector<std::vector<std::size_t>>;

Adjacency flow_adjacency(const plugin_api::Graph& graph, const FlowKinds& flow_kinds) {
  Adjacency successors(graph.nodes.size());
  if (graph.edges.empty() || flow_kinds.empty()) return successors;

  std::unordered_map<std::string_view, std::size_t> index_of;
  index_of.reserve(graph.nodes.size());
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) index_of[graph.nodes[i].id] = i;  // later wins

  for (const auto& edge : graph.edges) {
    if (!flow_kinds.contains(edge.kind)) continue;
    const auto source = index_of.find(edge.source);
    const auto target = index_of.find(edge.target);
    if (source == index_of.end() || target == index_of.end() || source->second == target->second) continue;
    successors[source->second].push_back(target->second);
  }
  return successors;
}

// Depth-first post-order over the successors, with an explicit stack of (node, next successor).
std::vector<std::size_t> post_order(const Adjacency& successors) {
  const std::size_t n = successors.size();
  std::vector<bool> visited(n, false);
  std::vector<std::size_t> order;
  order.reserve(n);
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (visited[start]) continue;
    visited[start] = true;
    stack.emplace_back(start, 0);
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next < successors[node].size()) {
        const std::size_t successor = successors[node][next++];
        if (!visited[successor]) {
          visited[successor] = true;
          stack.emplace_back(successor, 0);
        }
      } else {
        order.push_back(node);
        stack.pop_back();
      }
    }
  }
  return order;
}

Adjacency transpose(const Adjacency& successors) {
  Adjacency predecessors(successors.size());
  for (std::size_t source = 0; source < successors.size(); ++source) {
    for (std::size_t target : successors[source]) predecessors[target].push_back(source);
  }
  return predecessors;
}

// Components in reverse post-order over the predecessors; members in the pop order of a stack.
std::vector<std::vector<std::size_t>> components(const Adjacency& predecessors, const std::vector<std::size_t>& order) {
  std::vector<bool> visited(predecessors.size(), false);
  std::vector<std::vector<std::size_t>> found;
  std::vector<std::size_t> stack;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (visited[*it]) continue;
    visited[*it] = true;
    std::vector<std::size_t> members;
    stack.push_back(*it);
    while (!stack.empty()) {
      const std::size_t node = stack.back();
      stack.pop_back();
      members.push_back(node);
      for (std::size_t predecessor : predecessors[node]) {
        if (!visited[predecessor]) {
          visited[predecessor] = true;
          stack.push_back(predecessor);
        }
      }
    }
    found.push_back(std::move(members));
  }
  return found;
}

// The "crate" string attribute, else the id before its last "/src/", else none.
std::optional<std::string_view> crate_of(const plugin_api::Node& node) {
  const auto attribute = node.attributes.find("crate");
  if (attribute != node.attributes.end()) {
    if (const auto* text = std::get_if<std::string>(&attribute->second)) return *text;
  }
  const std::size_t at = node.id.rfind("/src/");
  if (at == std::string::npos) return std::nullopt;
  return std::string_view(node.id).substr(0, at);
}

// Cycles across crates are not reported; a member without a crate lets the cycle through.
bool spans_crates(const std::vector<plugin_api::Node>& nodes, const std::vector<std::size_t>& members) {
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

  const Adjacency successors = flow_adjacency(graph, flow_kinds);
  const auto order = post_order(successors);
  const auto found = components(transpose(successors), order);

  std::vector<const char*> kind_of(graph.nodes.size(), nullptr);
  for (const auto& members : found) {
    if (members.size() < 2 || spans_crates(graph.nodes, members)) continue;
    const char* kind = members.size() == 2 ? "mutual" : "chain";
    CycleGroup group{kind, {}};
    group.nodes.reserve(members.size());
    for (std::size_t member : members) {
      kind_of[member] = kind;
      group.nodes.push_back(graph.nodes[member].id);
    }
    groups.push_back(std::move(group));
  }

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
