#pragma once

// The steps of the check command between the analysis and the output: the baseline filter and
// verdict, and the ordering.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/cli/violations.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {

struct BaselineOutcome {
  std::vector<Violation> new_violations;  // current findings whose (rule, location) the baseline lacks
  std::string verdict;                    // "degraded", "improved" or "neutral"
};

// Compares by the key (rule, location) only, so a finding that moved or changed value is not new.
BaselineOutcome keep_new_violations(const std::vector<Violation>& current, const std::vector<Violation>& baseline);

// Highest weight first (IEEE total order, so +inf leads); equal weights keep their order.
void order_by_weight(std::vector<Violation>& list);

// "{n} {text}", without causes.
plugin_api::Error violations_error(std::size_t n, std::string_view text);

}  // namespace quorvix::cli
