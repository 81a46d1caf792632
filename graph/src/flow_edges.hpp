#pragma once

#include <vector>

#include "quorvix/graph/attrs.hpp"
#include "quorvix/plugin_api/edge.hpp"
#include "text_numbers.hpp"

namespace quorvix::graph {

// Whether each edge's kind is a flow kind; the few distinct kinds are looked up once each.
inline std::vector<bool> flow_edge_flags(const std::vector<plugin_api::Edge>& edges, const FlowKinds& flow_kinds) {
  TextNumbers kinds;
  const std::vector<std::uint32_t> kind_number =
      kinds.numbers(edges.size(), [&](std::size_t i) -> std::string_view { return edges[i].kind; });
  std::vector<bool> kind_flows;
  for (std::uint32_t kind = 0; kind < kinds.size(); ++kind) {
    kind_flows.push_back(flow_kinds.contains(std::string(kinds.text(kind))));
  }
  std::vector<bool> flows(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) flows[i] = kind_flows[kind_number[i]];
  return flows;
}

}  // namespace quorvix::graph
