#pragma once

#include <absl/container/flat_hash_map.h>
#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

// Occurrences of operators (told apart by node kind) and operands (by their exact source text) in
// a space and the spaces nested in it, and how many of them repeat one met earlier in that same
// stretch of the walk: the distinct ones are the rest.
struct HalsteadTally {
  std::uint64_t operators = 0;
  std::uint64_t operands = 0;
  std::uint64_t repeated_operators = 0;
  std::uint64_t repeated_operands = 0;

  void add(const HalsteadTally& nested);
};

// n1, N1, n2, N2.
struct HalsteadCounts {
  std::uint64_t distinct_operators = 0;
  std::uint64_t operators = 0;
  std::uint64_t distinct_operands = 0;
  std::uint64_t operands = 0;
};

HalsteadCounts halstead_counts(const HalsteadTally& tally);

enum class HalsteadRole { None, Operator, Operand };

// A node as Halstead sees it: its role, and for an operator or operand the walk step at which the
// same kind or text was last seen, if ever.
struct HalsteadSighting {
  HalsteadRole role = HalsteadRole::None;
  std::optional<std::uint64_t> previous_step;
};

// Where each operator kind and operand text was last seen in one file's walk. A repeat counts in
// the innermost space holding both sightings, and every space around it inherits the count when
// it adds up its nested spaces: no space keeps a set of its own.
class HalsteadMemory {
 public:
  explicit HalsteadMemory(const TSLanguage* language);

  // Records the node, visited at walk step `step` (steps rise through the walk).
  HalsteadSighting see(const NodeContext& node, std::uint64_t step);

 private:
  std::vector<std::optional<std::uint64_t>> operator_steps_;  // by node kind: operators are grammar symbols
  absl::flat_hash_map<std::string_view, std::uint64_t> operand_steps_;  // views into the source
};

// Counts one sighting: its occurrence in `innermost`, its repeat (if any) in `holder`, the
// innermost space that also holds the previous sighting.
void count_sighting(const HalsteadSighting& sighting, HalsteadTally& innermost, HalsteadTally* holder);

}  // namespace quorvix::metrics
