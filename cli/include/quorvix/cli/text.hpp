#pragma once

#include <string>
#include <string_view>

namespace quorvix::cli {

bool is_valid_utf8(std::string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::string to_valid_utf8(std::string_view text);
// The text between double quotes with quotes, backslashes and control
// characters escaped, as a debugging form shows it.
std::string debug_quoted(std::string_view text);
// A float the way users read it: shortest round-trip digits, no exponent.
std::string display_float(double value);

}  // namespace quorvix::cli
