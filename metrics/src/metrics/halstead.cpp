/*
 * Counts Halstead operators and operands across nested spaces. HalsteadMemory remembers the last
 * walk step at which each operator kind and each operand text was seen. see() returns the node's
 * role together with that earlier step. count_sighting adds one to the innermost space and one
 * repeat to the holder, the space that was open at the earlier sighting. Distinct counts are
 * totals minus repeats. Because add() folds child tallies into their parents, a repeat also counts
 * in every enclosing space.
 */
#include "quorvix/metrics/metrics/halstead.hpp"

#include "quorvix/metrics/getter.hpp"

namespace quorvix::metrics {

void HalsteadTally::add(const HalsteadTally& nested) {
  operators += nested.operators;
  operands += nested.operands;
  repeated_operators += nested.repeated_operators;
  repeated_operands += nested.repeated_operands;
}

HalsteadCounts halstead_counts(const HalsteadTally& tally) {
  // The order is distinct operators, operators, distinct operands, operands.
  return {tally.operators - tally.repeated_operators, tally.operators, tally.operands - tally.repeated_operands,
          tally.operands};
}

HalsteadMemory::HalsteadMemory(const TSLanguage* language) : operator_steps_(ts_language_symbol_count(language)) {}

HalsteadSighting HalsteadMemory::see(const NodeContext& node, std::uint64_t step) {
  HalsteadSighting sighting;
  switch (get_op_type(node)) {
    case OpType::Operator: {
      sighting.role = HalsteadRole::Operator;
      std::optional<std::uint64_t>& last = operator_steps_[node.kind()];
      sighting.previous_step = last;
      last = step;
      break;
    }
    case OpType::Operand: {
      sighting.role = HalsteadRole::Operand;
      // Operands are keyed by their source text, so equal text anywhere in the file is the same
      // operand.
      const auto [last, first_sighting] = operand_steps_.try_emplace(node_text(node.node(), node.source), step);
      if (!first_sighting) {
        sighting.previous_step = last->second;
        last->second = step;
      }
      break;
    }
    case OpType::Unknown:
    // Nodes of these types count as neither operator nor operand.
    case OpType::OperandUnlessBareString:
      break;
  }
  return sighting;
}

void count_sighting(const HalsteadSighting& sighting, HalsteadTally& innermost, HalsteadTally* holder) {
  switch (sighting.role) {
    case HalsteadRole::Operator:
      innermost.operators += 1;
      if (holder != nullptr) holder->repeated_operators += 1;
      break;
    case HalsteadRole::Operand:
      innermost.operands += 1;
      if (holder != nullptr) holder->repeated_operands += 1;
      break;
    case HalsteadRole::None:
      break;
  }
}

}  // namespace quorvix::metrics
