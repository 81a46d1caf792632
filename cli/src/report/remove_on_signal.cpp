#include "report/remove_on_signal.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace quorvix::cli {

namespace {

// A signal handler may not allocate: the name is copied into memory set aside beforehand.
char watched_name[NAME_MAX + 1];
volatile std::sig_atomic_t watched_directory = -1;
volatile std::sig_atomic_t watching = 0;

void remove_watched_and_reraise(int signal) {
  if (watching) ::unlinkat(watched_directory, watched_name, 0);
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

RemoveOnSignal::~RemoveOnSignal() { forget(); }

void RemoveOnSignal::watch(int directory, const std::string& name) {
  forget();
  // A longer name cannot be created in the first place.
  if (name.size() >= sizeof watched_name) return;
  std::memcpy(watched_name, name.c_str(), name.size() + 1);
  watched_directory = directory;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  watching = 1;
}

void RemoveOnSignal::forget() {
  watching = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace quorvix::cli
