#pragma once

#include <tree_sitter/api.h>

#include <cstdint>

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

// A run of boolean operators; it remembers the first operator kind while active.
struct BooleanSequence {
  bool active = false;
  TSSymbol kind = 0;
};

struct CognitiveStats {
  std::uint64_t structural = 0;
  std::uint64_t structural_sum = 0;
  std::uint64_t nesting = 0;  // recorded by the latest nesting increment of the space
  BooleanSequence booleans;
};

// Applies the node's cognitive action and stores its nesting counters in `node.self`, starting
// from its parent's.
void compute_cognitive(NodeContext& node, CognitiveStats& stats);

}  // namespace quorvix::metrics
