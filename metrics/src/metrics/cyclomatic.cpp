/*
 * Adds to a space's own cyclomatic count for each node whose kind the language marks as a
 * decision. InElseClause kinds add one only when their parent's kind carries the else-clause mark.
 */
#include "quorvix/metrics/metrics/cyclomatic.hpp"

#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

void compute_cyclomatic(const NodeContext& node, CyclomaticStats& stats) {
  switch (node.rules.roles(node.kind()).decision) {
    case Decision::None:
      return;
    case Decision::Always:
      stats.own += 1.0;
      return;
    case Decision::InElseClause:
      if (node.parent != nullptr && node.rules.has_mark(node.parent->kind, MarkElseClause)) stats.own += 1.0;
      return;
  }
}

}  // namespace quorvix::metrics
