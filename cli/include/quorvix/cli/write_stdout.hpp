#pragma once

#include <string_view>

namespace quorvix::cli {

// Writes the whole text to standard output. A failed write (a closed pipe, a full disk) throws
// plugin_api::Error "writing to standard output" over the operating system's message, so the
// command ends with an error instead of going on.
void write_stdout(std::string_view text);

}  // namespace quorvix::cli
