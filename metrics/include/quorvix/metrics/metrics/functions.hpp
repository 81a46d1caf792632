/*
 * Counts of functions and closures and of their arguments, each kept as an own and a summed
 * figure. The caller classifies the node once with `function_class` and passes that class to both
 * compute functions.
 */
#pragma once

#include <cstdint>

#include "quorvix/metrics/checker.hpp"
#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

// Functions and closures (`FunctionCount`).
struct FunctionCountStats {
  std::uint64_t functions = 0;
  std::uint64_t closures = 0;
  std::uint64_t functions_sum = 0;
  std::uint64_t closures_sum = 0;
};

// Arguments of functions and of closures (`ArgCount`).
struct ArgCountStats {
  std::uint64_t function_args = 0;
  std::uint64_t closure_args = 0;
  std::uint64_t function_args_sum = 0;
  std::uint64_t closure_args_sum = 0;
};

void compute_function_count(FunctionClass function, FunctionCountStats& stats);

void compute_arg_count(const NodeContext& node, FunctionClass function, ArgCountStats& stats);

}  // namespace quorvix::metrics
