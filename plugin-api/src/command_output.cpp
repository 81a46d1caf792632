#include "command_output.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::plugin_api {

namespace {

using Clock = std::chrono::steady_clock;

// Where the kernel offers no descriptor that reports the child's exit, the loop looks every so often.
constexpr std::chrono::milliseconds kExitCheckInterval{10};

// A descriptor that becomes readable when the child exits, or -1 where the kernel has none. The
// system call is made directly: the C library's declaration is not usable from C++ everywhere.
int open_exit_fd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int poll_timeout(Clock::time_point deadline, bool exit_fd_missing) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (exit_fd_missing) left = std::min(left, kExitCheckInterval);
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

void append_bounded(BoundedSink& sink, const char* bytes, std::size_t count) {
  const std::size_t room = sink.limit - std::min(sink.limit, sink.kept.size());
  const std::size_t taken = std::min(room, count);
  sink.kept.append(bytes, taken);
  sink.left_out += count - taken;
}

}  // namespace

bool read_until_done(pid_t pid, OutputPipes pipes, Clock::time_point deadline, std::string& out, BoundedSink err) {
  UniqueFd exit_fd(open_exit_fd(pid));
  const bool exit_fd_missing = exit_fd.get() < 0;
  std::array<pollfd, 3> fds{pollfd{pipes.out, POLLIN, 0}, pollfd{pipes.err, POLLIN, 0},
                            pollfd{exit_fd.get(), POLLIN, 0}};
  auto take = [&](std::size_t stream, const char* bytes, std::size_t count) {
    if (stream == 0) out.append(bytes, count);
    else append_bounded(err, bytes, count);
  };
  std::array<char, 65536> buffer;
  bool exited = false;
  auto mark_exited = [&] {
    exited = true;
    fds[2].fd = -1;
    ::kill(-pid, SIGKILL);
  };
  while (fds[0].fd >= 0 || fds[1].fd >= 0 || !exited) {
    if (Clock::now() >= deadline) return false;
    if (::poll(fds.data(), fds.size(), poll_timeout(deadline, exit_fd_missing)) < 0) {
      if (errno == EINTR) continue;
      ::kill(-pid, SIGKILL);  // nothing more can be read: end the command, whose status then tells
      return true;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t count = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count > 0) {
        take(i, buffer.data(), static_cast<std::size_t>(count));
        continue;
      }
      fds[i].fd = -1;  // end of file or a read error: this stream is done
    }
    if (!exited && (exit_fd_missing ? has_exited(pid) : fds[2].revents != 0)) mark_exited();
  }
  return true;
}

}  // namespace quorvix::plugin_api
