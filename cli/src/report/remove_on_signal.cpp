#include "report/remove_on_signal.hpp"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace quorvix::cli {

namespace {

// A signal handler may not allocate: the path is copied into memory set aside beforehand.
char watched_path[PATH_MAX];
volatile std::sig_atomic_t watching = 0;

void remove_watched_and_reraise(int signal) {
  if (watching) ::unlink(watched_path);
  // SA_RESETHAND has put the default action back; it ends the program once this handler returns.
  ::raise(signal);
}

void install_handlers_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_watched_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

RemoveOnSignal::RemoveOnSignal() { install_handlers_once(); }

RemoveOnSignal::~RemoveOnSignal() { watching = 0; }

void RemoveOnSignal::watch(const std::filesystem::path& path) {
  watching = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::string& text = path.native();
  // A longer path cannot be created in the first place.
  if (text.size() >= sizeof watched_path) return;
  std::memcpy(watched_path, text.c_str(), text.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  watching = 1;
}

}  // namespace quorvix::cli
