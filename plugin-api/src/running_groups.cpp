#include "running_groups.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "left_entries.hpp"

namespace quorvix::plugin_api {

namespace {

constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// A signal handler may only touch lock-free atomics; zero marks a free slot. More commands than
// this never run at once; one beyond them simply goes unlisted.
static_assert(std::atomic<pid_t>::is_always_lock_free);
std::array<std::atomic<pid_t>, 64> running;

std::array<struct sigaction, NSIG> previous_actions;

void kill_running_and_pass_on(int signal) {
  for (auto& group : running) {
    pid_t id = group.load();
    if (id > 0) ::kill(-id, SIGKILL);
  }
  // A killed command may still finish a write it has begun; what it leaves goes once it has ended.
  for (auto& group : running) {
    pid_t id = group.load();
    while (id > 0 && ::waitpid(id, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  remove_left_entries();
  // The signal stays blocked until this handler returns; then the previous action takes it.
  ::sigaction(signal, &previous_actions[signal], nullptr);
  ::raise(signal);
}

void install_handlers() {
  for (int signal : kEndingSignals) {
    struct sigaction& previous = previous_actions[signal];
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = kill_running_and_pass_on;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

RunningGroup::RunningGroup(pid_t group) : slot_(-1) {
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  for (std::size_t i = 0; i < running.size(); ++i) {
    pid_t free = 0;
    if (running[i].compare_exchange_strong(free, group)) {
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

RunningGroup::~RunningGroup() {
  if (slot_ >= 0) running[static_cast<std::size_t>(slot_)].store(0);
}

}  // namespace quorvix::plugin_api
