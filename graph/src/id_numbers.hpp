#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/edge.hpp"
#include "quorvix/plugin_api/node.hpp"
#include "text_numbers.hpp"

namespace quorvix::graph {

// Each node's id number in `ids`, the new ids added in node order.
inline std::vector<std::uint32_t> node_numbers(TextNumbers& ids, const std::vector<plugin_api::Node>& nodes) {
  return ids.numbers(nodes.size(), [&](std::size_t i) -> std::string_view { return nodes[i].id; });
}

// Each edge's source and target numbers in `ids`, the new texts added sources first, then targets.
struct EndpointNumbers {
  std::vector<std::uint32_t> source;
  std::vector<std::uint32_t> target;
};

inline EndpointNumbers endpoint_numbers(TextNumbers& ids, const std::vector<plugin_api::Edge>& edges) {
  EndpointNumbers numbers;
  numbers.source = ids.numbers(edges.size(), [&](std::size_t i) -> std::string_view { return edges[i].source; });
  numbers.target = ids.numbers(edges.size(), [&](std::size_t i) -> std::string_view { return edges[i].target; });
  return numbers;
}

}  // namespace quorvix::graph
