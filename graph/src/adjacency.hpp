#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace quorvix::graph {

// Neighbour lists packed in one array: node i's lie at [first[i], first[i + 1]).
struct Adjacency {
  std::vector<std::size_t> first;
  std::vector<std::size_t> neighbours;

  std::span<const std::size_t> of(std::size_t node) const {
    return {neighbours.data() + first[node], first[node + 1] - first[node]};
  }
  std::size_t size() const { return first.size() - 1; }
};

// Builds the lists from (from, to) pairs, each list keeping the pairs' order.
inline Adjacency pack(std::size_t nodes, const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
  Adjacency adjacency;
  adjacency.first.assign(nodes + 1, 0);
  for (const auto& pair : pairs) ++adjacency.first[pair.first + 1];
  for (std::size_t i = 0; i < nodes; ++i) adjacency.first[i + 1] += adjacency.first[i];
  std::vector<std::size_t> next(adjacency.first.begin(), adjacency.first.end() - 1);
  adjacency.neighbours.resize(pairs.size());
  for (const auto& pair : pairs) adjacency.neighbours[next[pair.first]++] = pair.second;
  return adjacency;
}

}  // namespace quorvix::graph
