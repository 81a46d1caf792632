#pragma once

#include <string_view>

namespace quorvix::cli {

// Writes the whole text to a file descriptor, going on after interrupted writes. Returns 0, or
// the error number of the failed write (EIO when the descriptor took nothing).
int write_all(int fd, std::string_view text);

// Writes the whole text to a file descriptor as the process ends (help, usage
// errors, the final error report). A failed write is passed over: there is
// nowhere left to report it.
void write_last_words(int fd, std::string_view text);

}  // namespace quorvix::cli
