/*
 * Runs an external command as a child process and collects what it writes. run_command opens a
 * pipe each for standard output and standard error, resolves the program, and starts the child
 * with the built argv and environment under a lowered address-space limit. It then drops its own
 * write ends and reads both pipes until the child ends or the deadline passes. On a timeout it
 * kills the child's process group, and in every case it reaps the child and records the outcome.
 */
#include "quorvix/plugin_api/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "command_output.hpp"
#include "program_path.hpp"
#include "quorvix/plugin_api/unique_fd.hpp"
#include "running_groups.hpp"
#include "start_process.hpp"

extern char** environ;

namespace quorvix::plugin_api {

namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Both ends close on exec: the child only sees the end duplicated onto 1 or 2.
int open_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  return 0;
}

// The inherited environment as "NAME=value" entries, with the overridden names replaced.
std::vector<std::string> child_environment(const EnvironmentOverrides& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    // An entry without '=' has no end found, so its whole text counts as the name.
    std::string_view name = text.substr(0, text.find('='));
    bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& item) { return item.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  // Overrides are appended after the inherited entries. For example, an inherited PATH=/bin with
  // the override {PATH, /opt} leaves only PATH=/opt, at the end.
  for (const auto& [name, value] : overrides) entries.push_back(name + "=" + value);
  return entries;
}

// The caller's address-space limit lowered to the command's.
int address_space_limit(std::uint64_t bytes, rlimit& limit) {
  rlimit own{};
  if (::getrlimit(RLIMIT_AS, &own) != 0) return errno;
  const rlim_t cap = static_cast<rlim_t>(bytes);
  // Neither limit is ever raised. With both own limits unlimited and 4 GiB asked, both become 4
  // GiB; with a 2 GiB hard limit, the hard limit stays 2 GiB.
  limit = {std::min(own.rlim_cur, cap), std::min(own.rlim_max, cap)};
  return 0;
}

// Starts the child; returns 0 or the error number of the failure.
int spawn(const CommandRequest& request, Pipe& out, Pipe& err, pid_t& pid, std::optional<RunningGroup>& group) {
  std::string program;
  // argv must not be empty, since its first word names the program, which is resolved here in our
  // own working directory.
  if (int failure = find_program(request.argv.front(), program); failure != 0) return failure;
  std::vector<char*> argv;
  for (const auto& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = child_environment(request.environment);
  std::vector<char*> envp;
  // These pointers point into `environment` and `request.argv`, both of which outlive the
  // start_process call.
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ProcessStart start{program.c_str(),
                     argv.data(),
                     envp.data(),
                     request.working_dir.empty() ? nullptr : request.working_dir.c_str(),
                     out.write.get(),
                     request.keep_stderr ? err.write.get() : -1,
                     {}};
  if (int failure = address_space_limit(request.limits.address_space_bytes, start.address_space); failure != 0) {
    return failure;
  }
  return start_process(start, pid, group);
}

int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

// Opens the output pipes and starts the child; returns 0 or the error number of the failure.
int start_child(const CommandRequest& request, Pipe& out, Pipe& err, pid_t& pid,
                std::optional<RunningGroup>& group) {
  int failure = open_pipe(out);
  if (failure == 0) failure = open_pipe(err);
  // Each step runs only if the ones before it succeeded, and the first error number is returned.
  if (failure == 0) failure = spawn(request, out, err, pid, group);
  return failure;
}

// "10 minutes", or "250 ms" for the short limits of tests.
std::string limit_text(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  // For example, 600000 gives "10 minutes" and 60000 gives "1 minute", while 90000 falls back to
  // "90000 ms" and 250 to "250 ms".
  if (count % 60000 != 0) return fmt::format("{} ms", count);
  return count == 60000 ? "1 minute" : fmt::format("{} minutes", count / 60000);
}

}  // namespace

bool CommandOutcome::succeeded() const {
  // A run succeeds only if it started, was not stopped for time, and exited normally with status
  // 0. Death by a signal counts as failure.
  return started() && !stop_reason && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

std::string wait_status_text(int wait_status) {
  if (WIFEXITED(wait_status)) return fmt::format("exit status: {}", WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    int signal = WTERMSIG(wait_status);
    // sigabbrev_np gives null for a number with no known name, and then only the number is shown.
    // For example, 9 reads "signal: 9 (SIGKILL)".
    const char* name = ::sigabbrev_np(signal);
    std::string text = name ? fmt::format("signal: {} (SIG{})", signal, name) : fmt::format("signal: {}", signal);
    if (WCOREDUMP(wait_status)) text += " (core dumped)";
    return text;
  }
  return fmt::format("wait status: {}", wait_status);
}

CommandOutcome run_command(const CommandRequest& request) {
  auto start = std::chrono::steady_clock::now();
  CommandOutcome outcome;
  Pipe out;
  Pipe err;
  pid_t pid = -1;
  std::optional<RunningGroup> group;
  if (int failure = start_child(request, out, err, pid, group); failure != 0) {
    outcome.start_error = os_error(failure).message();
    if (request.log_failed_start) log::subcmd(request.label, std::chrono::steady_clock::now() - start);
    return outcome;
  }
  // Only the child writes now; our copies would keep the pipes from ending.
  out.write.close();
  err.write.close();
  const bool finished =
      read_until_done(pid, OutputPipes{out.read.get(), err.read.get()}, start + request.limits.time, outcome.out,
                      BoundedSink{outcome.err, outcome.err_left_out, kKeptStderrBytes});
  // The negative id sends SIGKILL to the child's whole process group, so any commands it started
  // end too.
  if (!finished) ::kill(-pid, SIGKILL);
  // The group is released before reaping, because once the leader is reaped its id could name
  // another group that the signal handlers must not kill.
  group.reset();
  outcome.wait_status = reap(pid);
  log::subcmd(request.label, std::chrono::steady_clock::now() - start);
  if (!finished) {
    outcome.stop_reason = fmt::format("ran longer than {} and was stopped", limit_text(request.limits.time));
    log::line(fmt::format("{} {}", request.label, *outcome.stop_reason));
  }
  return outcome;
}

}  // namespace quorvix::plugin_api
