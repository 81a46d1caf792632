#include "start_process.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::plugin_api {

namespace {

// Only async-signal-safe calls from here to the exec: the child is a copy of a program whose
// other threads may have held a lock at the fork.

// Puts the open descriptor `from` on `to`, where it stays open across the exec.
bool place(int from, int to) {
  if (from == to) return ::fcntl(to, F_SETFD, 0) == 0;
  return ::dup2(from, to) == to;
}

bool open_onto(const char* path, int flags, int to) {
  int fd = ::open(path, flags);
  if (fd < 0) return false;
  if (fd == to) return true;
  bool placed = ::dup2(fd, to) == to;
  ::close(fd);
  return placed;
}

// A handler of the parent must not run in the child, which is the parent's copy until the exec;
// an ignored SIGPIPE would make the program's pipelines complain about broken pipes.
void restore_default_signals(const sigset_t& mask) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0) continue;
    bool handled = action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
    if (!handled && signal != SIGPIPE) continue;
    action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
}

bool prepare(const ProcessStart& start) {
  return ::setpgid(0, 0) == 0 && open_onto("/dev/null", O_RDONLY, STDIN_FILENO) &&
         place(start.stdout_fd, STDOUT_FILENO) &&
         (start.stderr_fd >= 0 ? place(start.stderr_fd, STDERR_FILENO)
                               : open_onto("/dev/null", O_WRONLY, STDERR_FILENO)) &&
         (start.working_dir == nullptr || ::chdir(start.working_dir) == 0) &&
         ::setrlimit(RLIMIT_AS, &start.address_space) == 0;
}

// Sends the error number of the failed step through `report`, whose end closes at a successful exec.
[[noreturn]] void run_child(const ProcessStart& start, const sigset_t& mask, int report) {
  if (prepare(start)) {
    restore_default_signals(mask);
    ::execve(start.program, start.argv, start.envp);
  }
  int code = errno;
  [[maybe_unused]] ssize_t sent = ::write(report, &code, sizeof code);
  ::_exit(127);
}

}  // namespace

int start_process(const ProcessStart& start, pid_t& pid, std::optional<RunningGroup>& group) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  UniqueFd report_read(report[0]);
  UniqueFd report_write(report[1]);

  // Blocked until the child has put the parent's handlers aside.
  sigset_t all;
  sigset_t mask;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &mask);
  pid = ::fork();
  if (pid == 0) run_child(start, mask, report_write.get());
  int fork_error = errno;
  if (pid > 0) {
    // The child makes its group too; whichever call comes first, the group exists before it is listed.
    ::setpgid(pid, pid);
    group.emplace(pid);
  }
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  if (pid < 0) return fork_error;
  report_write.close();

  int code = 0;
  ssize_t got = 0;
  while ((got = ::read(report_read.get(), &code, sizeof code)) < 0 && errno == EINTR) {
  }
  if (got == 0) return 0;
  if (got != static_cast<ssize_t>(sizeof code)) {
    code = got < 0 ? errno : EIO;
    ::kill(pid, SIGKILL);
  }
  group.reset();
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return code;
}

}  // namespace quorvix::plugin_api
