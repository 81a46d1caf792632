#pragma once

#include <string>
#include <vector>

#include "quorvix/cli/config.hpp"

namespace quorvix::cli {

// The command-line layers over the base configuration, in their fixed order.
void apply_overrides(Config& config, const std::vector<std::string>& inline_overrides,
                     const std::vector<std::string>& ignore_globs, const std::vector<std::string>& cycle_rules,
                     const std::vector<std::string>& thresholds);

}  // namespace quorvix::cli
