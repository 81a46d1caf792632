/*
 * Compares current violations with a baseline by (rule, location) and names the change, orders
 * violations by weight, and builds the error that ends a failing check.
 */
#include "check/violation_list.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <utility>

#include <fmt/format.h>

namespace quorvix::cli {

namespace {

using Key = std::pair<std::string_view, std::string_view>;

std::set<Key> keys_of(const std::vector<Violation>& list) {
  std::set<Key> keys;
  for (const Violation& v : list) keys.emplace(v.rule, v.location);
  return keys;
}

// Integers that order like the IEEE total order of the doubles they come from.
std::int64_t total_order_key(double value) {
  auto bits = std::bit_cast<std::int64_t>(value);
  // For a negative double, the arithmetic shift gives all ones, and the unsigned shift turns that
  // into every bit except the sign. The XOR then reverses the order among negatives while
  // nonnegative bits stay as they are, so -0.0 orders below +0.0.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

}  // namespace

BaselineOutcome keep_new_violations(const std::vector<Violation>& current, const std::vector<Violation>& baseline) {
  const std::set<Key> baseline_keys = keys_of(baseline);
  const std::set<Key> current_keys = keys_of(current);
  const bool any_gone = std::any_of(baseline_keys.begin(), baseline_keys.end(),
                                    [&](const Key& key) { return !current_keys.count(key); });
  BaselineOutcome outcome;
  for (const Violation& v : current) {
    if (!baseline_keys.count(Key(v.rule, v.location))) outcome.new_violations.push_back(v);
  }
  // New findings outrank vanished ones: a run that fixes one finding and adds another is
  // "degraded".
  outcome.verdict = !outcome.new_violations.empty() ? "degraded" : any_gone ? "improved" : "neutral";
  return outcome;
}

void order_by_weight(std::vector<Violation>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Violation& a, const Violation& b) {
    return total_order_key(a.weight) > total_order_key(b.weight);
  });
}

plugin_api::Error violations_error(std::size_t n, std::string_view text) {
  return plugin_api::Error(fmt::format("{} {}", n, text));
}

}  // namespace quorvix::cli
