#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvix::cli {

// Reads a metric limit such as "500000", "5_000_000", "5K" or "1.5M"; "nan" is
// refused. Throws plugin_api::Error "invalid number ..." with the float-reading cause.
double parse_number(std::string_view text);

// "invalid number {text} (expected e.g. ...)", the message of a refused limit.
std::string invalid_number_message(std::string_view text);
// The same without the text, for a limit whose text must not be shown.
std::string invalid_number_message();

// An unsigned decimal integer no greater than `max`: an optional "+", then one
// or more ASCII digits (leading zeros allowed, nothing else). On failure
// `problem` names the first fault met reading left to right: "cannot parse
// integer from empty string", "invalid digit found in string" or "number too
// large to fit in target type".
struct UnsignedParse {
  std::uint64_t value = 0;
  const char* problem = nullptr;
};
UnsignedParse parse_unsigned(std::string_view text, std::uint64_t max);

}  // namespace quorvix::cli
