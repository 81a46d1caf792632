/*
 * Exit statistics of a space, each kept as an own count and a sum, updated per node by
 * `compute_exit`.
 */
#pragma once

#include <cstdint>

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

struct ExitStats {
  std::uint64_t own = 0;
  std::uint64_t sum = 0;
};

void compute_exit(const NodeContext& node, ExitStats& stats);

}  // namespace quorvix::metrics
