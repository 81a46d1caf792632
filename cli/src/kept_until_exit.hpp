#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace quorvix::cli {

// Moves `value` to where it stays until the process exits, never destroyed: a command uses its
// analysis up to its last output and exits right after, and freeing a large one node by node cost
// a noticeable share of the run.
template <typename T>
T& kept_until_exit(T value) {
  // Still reachable through this list at exit, so a leak checker does not count it as lost.
  static auto* const kept = new std::vector<std::unique_ptr<T>>();
  return *kept->emplace_back(std::make_unique<T>(std::move(value)));
}

}  // namespace quorvix::cli
