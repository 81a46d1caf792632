#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvix::plugin_api {

// Environment variables as name and value, set for a child on top of the ones it inherits.
using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

// How long an external command may run and how much address space each of its processes may
// take before it is stopped. The defaults leave room for `cargo metadata` on a cold cache and
// for git on a large repository, while a tree that feeds a command a FIFO or an endless file
// cannot hang the run or exhaust the machine.
struct CommandLimits {
  std::chrono::milliseconds time = std::chrono::minutes(10);
  std::uint64_t address_space_bytes = std::uint64_t{4} << 30;
};

// One external command. The program is found on PATH (its absolute entries only) before the
// child changes to `working_dir`, and receives `argv` exactly as given: no shell ever sees it.
struct CommandRequest {
  std::string label;                  // shown in the command's progress line
  std::vector<std::string> argv;      // argv[0] is the program name
  std::filesystem::path working_dir;  // empty: the process's own
  bool keep_stderr = true;            // false sends it to /dev/null
  bool log_failed_start = true;       // write the progress line even when it cannot start
  EnvironmentOverrides environment;   // replaces these inherited variables (an empty value stays set)
  CommandLimits limits;
};

// How much of a command's standard error is kept: enough for any tool's own explanation, while
// a file the tool quotes cannot grow the run's memory or output.
inline constexpr std::size_t kKeptStderrBytes = 16 * 1024;

struct CommandOutcome {
  // The system's message when the program could not be started; then
  // nothing below applies.
  std::optional<std::string> start_error;
  int wait_status = 0;
  // Set when the runner ended the command at its time limit, as a phrase that follows the
  // command's name: "ran longer than 10 minutes and was stopped".
  std::optional<std::string> stop_reason;
  std::string out;
  // The first kKeptStderrBytes of standard error, and how many bytes after them were read and
  // not kept. Show it through relayed_stderr.
  std::string err;
  std::uint64_t err_left_out = 0;

  bool started() const { return !start_error.has_value(); }
  // Started, exited normally and with status 0.
  bool succeeded() const;
};

// Runs the command to completion with standard input from /dev/null, reading
// its output streams together so a noisy child cannot block, and writes the
// "↳ {label} — {secs}" progress line timed from just before the start.
// The command runs in a process group of its own under the request's limits. Once its first
// process has ended, or its time is up, whatever else is left in that group is killed; a
// command stopped at its time limit gets one more line saying so.
CommandOutcome run_command(const CommandRequest& request);

// "exit status: N", or "signal: N (SIGNAME)" for a process a signal ended.
std::string wait_status_text(int wait_status);

}  // namespace quorvix::plugin_api
