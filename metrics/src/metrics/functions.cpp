/*
 * Counts functions and closures, and their parameters, in the space being measured.
 * compute_arg_count walks the children of the node's parameters field and counts every child that
 * is_non_arg does not exclude. It adds the total to function or closure arguments according to the
 * node's class. A node of class None, or one with no parameters field, adds nothing.
 */
#include "quorvix/metrics/metrics/functions.hpp"

namespace quorvix::metrics {

void compute_function_count(FunctionClass function, FunctionCountStats& stats) {
  if (function == FunctionClass::Function) stats.functions += 1;
  if (function == FunctionClass::Closure) stats.closures += 1;
}

void compute_arg_count(const NodeContext& node, FunctionClass function, ArgCountStats& stats) {
  if (function == FunctionClass::None) return;
  auto parameters = child_by_field(node.node(), node.rules.field_parameters());
  if (!parameters) return;
  std::uint64_t count = 0;
  act_on_child(node.cursor, *parameters, [&](TSNode child) {
    if (!is_non_arg(node.rules, ts_node_symbol(child))) count += 1;
    return true;
  });
  (function == FunctionClass::Function ? stats.function_args : stats.closure_args) += count;
}

}  // namespace quorvix::metrics
