#include "quorvix/metrics/metrics/halstead.hpp"

#include <utility>

#include "quorvix/metrics/getter.hpp"

namespace quorvix::metrics {

namespace {

// Adding is commutative, so the smaller map is poured into the larger one: deeply nested
// spaces then merge in n log n instead of n².
template <typename Map>
void pour(Map& into, Map& from) {
  if (from.size() > into.size()) std::swap(into, from);
  for (const auto& [key, count] : from) into[key] += count;
  from = {};
}

}  // namespace

void compute_halstead(const NodeContext& node, HalsteadMaps& maps) {
  switch (get_op_type(node)) {
    case OpType::Operator:
      maps.operators[node.kind()] += 1;
      maps.operator_occurrences += 1;
      break;
    case OpType::Operand:
      maps.operands[node_text(node.node(), node.source)] += 1;
      maps.operand_occurrences += 1;
      break;
    case OpType::Unknown:
    case OpType::OperandUnlessBareString:
      break;
  }
}

void merge_halstead(HalsteadMaps& parent, HalsteadMaps& child) {
  pour(parent.operators, child.operators);
  pour(parent.operands, child.operands);
  parent.operator_occurrences += child.operator_occurrences;
  parent.operand_occurrences += child.operand_occurrences;
}

HalsteadCounts finalize_halstead(const HalsteadMaps& maps) {
  return {maps.operators.size(), maps.operator_occurrences, maps.operands.size(), maps.operand_occurrences};
}

}  // namespace quorvix::metrics
