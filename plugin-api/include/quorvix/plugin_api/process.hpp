#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvix::plugin_api {

// Environment variables as name and value, set for a child on top of the ones it inherits.
using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

// One external command. The program is found on PATH and receives `argv`
// exactly as given: no shell ever sees it.
struct CommandRequest {
  std::string label;                  // shown in the command's progress line
  std::vector<std::string> argv;      // argv[0] is the program name
  std::filesystem::path working_dir;  // empty: the process's own
  bool keep_stderr = true;            // false sends it to /dev/null
  bool log_failed_start = true;       // write the progress line even when it cannot start
  EnvironmentOverrides environment;   // replaces these inherited variables (an empty value stays set)
};

struct CommandOutcome {
  // The system's message when the program could not be started; then
  // nothing below applies.
  std::optional<std::string> start_error;
  int wait_status = 0;
  std::string out;
  std::string err;

  bool started() const { return !start_error.has_value(); }
  // Started, exited normally and with status 0.
  bool succeeded() const;
};

// Runs the command to completion with standard input from /dev/null, reading
// its output streams together so a noisy child cannot block, and writes the
// "↳ {label} — {secs}" progress line timed from just before the start.
CommandOutcome run_command(const CommandRequest& request);

// What every `cargo` and `rustc` run gets. A tree's `.cargo/config.toml` can name the compiler
// and the wrappers cargo starts (`build.rustc`, `build.rustc-wrapper`,
// `build.rustc-workspace-wrapper`); the environment outranks that configuration, so the
// wrappers are switched off and the compiler is the caller's `RUSTC`, else `rustc` from PATH.
// A tree's `rust-toolchain.toml` can point rustup's proxies at programs of its own (`path`);
// `RUSTUP_TOOLCHAIN` outranks it, so unless the caller chose one, it names rustup's default.
EnvironmentOverrides rust_tool_environment();

// "exit status: N", or "signal: N (SIGNAME)" for a process a signal ended.
std::string wait_status_text(int wait_status);

}  // namespace quorvix::plugin_api
