#include "running_groups.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <mutex>

#include "left_entries.hpp"
#include "signal_slots.hpp"

namespace quorvix::plugin_api {

namespace {

constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// The process groups of the commands running now.
SignalSlots<pid_t, 64> running;

std::array<struct sigaction, NSIG> previous_actions;

void kill_running_and_pass_on(int signal) {
  running.for_each([](pid_t group) { ::kill(-group, SIGKILL); });
  // A killed command may still finish a write it has begun; what it leaves goes once it has ended.
  running.for_each([](pid_t group) {
    while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
    }
  });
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

RunningGroup::RunningGroup(pid_t group) {
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  slot_ = running.claim(group);
}

RunningGroup::~RunningGroup() { running.release(slot_); }

}  // namespace quorvix::plugin_api
