#pragma once

#include <absl/container/flat_hash_map.h>
#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

// Operators told apart by node kind, operands by their exact source text (views into the
// source, which outlives the walk).
struct HalsteadMaps {
  absl::flat_hash_map<TSSymbol, std::uint64_t> operators;
  absl::flat_hash_map<std::string_view, std::uint64_t> operands;
  std::uint64_t operator_occurrences = 0;
  std::uint64_t operand_occurrences = 0;
};

// n1, N1, n2, N2.
struct HalsteadCounts {
  std::uint64_t distinct_operators = 0;
  std::uint64_t operators = 0;
  std::uint64_t distinct_operands = 0;
  std::uint64_t operands = 0;
};

void compute_halstead(const NodeContext& node, HalsteadMaps& maps);

// Adds the child's counts to the parent's; the child's maps are consumed.
void merge_halstead(HalsteadMaps& parent, HalsteadMaps& child);

HalsteadCounts finalize_halstead(const HalsteadMaps& maps);

}  // namespace quorvix::metrics
