#pragma once

#include "quorvix/cli/args.hpp"

namespace quorvix::cli {

// The two commands. Each returns on success and throws plugin_api::Error on
// failure (which ends the process with status 1).
void run_check(const Check& check);
void run_report(const Report& report);

}  // namespace quorvix::cli
