/*
 * Counts exit points: each node of an Always kind adds one, and a node of a WithReturnType kind
 * adds one only when it has a return-type field.
 */
#include "quorvix/metrics/metrics/exit.hpp"

#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

void compute_exit(const NodeContext& node, ExitStats& stats) {
  switch (node.rules.roles(node.kind()).exit) {
    case ExitRole::None:
      return;
    case ExitRole::Always:
      stats.own += 1;
      return;
    case ExitRole::WithReturnType:
      if (child_by_field(node.node(), node.rules.field_return_type())) stats.own += 1;
      return;
  }
}

}  // namespace quorvix::metrics
