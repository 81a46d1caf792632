/*
 * Cyclomatic statistics of a space, updated by `compute_cyclomatic` for each visited node.
 */
#pragma once

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

struct CyclomaticStats {
  double own = 1.0;
  double sum = 0;
};

void compute_cyclomatic(const NodeContext& node, CyclomaticStats& stats);

}  // namespace quorvix::metrics
