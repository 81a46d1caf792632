#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvix::cli {

// The entry point records the process arguments once; `command_text` reads them.
void remember_process_args(int argc, const char* const* argv);
// "quorvix" and the arguments after the program path, joined by blanks, unquoted.
std::string command_text();

// A running measurement of the whole command or of one pipeline stage.
struct Timer {
  std::string label;
  std::chrono::steady_clock::time_point start;

  explicit Timer(std::string label)
      : label(std::move(label)), start(std::chrono::steady_clock::now()) {}
};

// Elapsed whole milliseconds, truncated (1.9999 s gives 1999).
std::uint64_t elapsed_ms(std::chrono::nanoseconds elapsed);
// Finishes a stage timer and returns its elapsed milliseconds; writes nothing.
std::uint64_t stage_ms(Timer timer);
// Finishes the command timer with the line "✓ {label} — {secs}".
std::uint64_t log_finish(Timer timer);

}  // namespace quorvix::cli
