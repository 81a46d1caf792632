#pragma once

#include <string_view>

namespace quorvix::cli {

// Reads a metric limit such as "500000", "5_000_000", "5K" or "1.5M".
// Throws plugin_api::Error "invalid number ..." with the float-reading cause.
double parse_number(std::string_view text);

}  // namespace quorvix::cli
