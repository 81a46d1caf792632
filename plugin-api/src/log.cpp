#include "quorvix/plugin_api/log.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api::log {

namespace {

void write_stderr(std::string_view text) {
  // Unbuffered and best effort: a closed or full stderr must not stop the run.
  while (!text.empty()) {
    ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

thread_local HeldLines* held_lines = nullptr;

}  // namespace

HeldLines::HeldLines() : outer_(held_lines) { held_lines = this; }

HeldLines::~HeldLines() { held_lines = outer_; }

std::string stamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  time_t seconds = now.tv_sec;
  tzset();
  localtime_r(&seconds, &local);
  return fmt::format("{:02}:{:02}:{:02}.{:03}", local.tm_hour, local.tm_min, local.tm_sec,
                     now.tv_nsec / 1000000);
}

std::string secs(std::chrono::nanoseconds elapsed) {
  auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  double value = static_cast<double>(whole.count()) +
                 static_cast<double>((elapsed - whole).count()) / 1000000000.0;
  return fmt::format("{:.3f}s", value);
}

void line(std::string_view message) {
  if (held_lines != nullptr) {
    held_lines->messages_.emplace_back(message);
    return;
  }
  // Messages carry file names and texts from the tree: their control characters must not reach
  // the terminal as commands, nor their lines a CI runner, nor any URL's credentials the reader.
  write_stderr(fmt::format("[{}] {}\n", stamp(), text::escape_log_lines(message)));
}

void lines(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) line(message);
}

void subcmd(std::string_view label, std::chrono::nanoseconds elapsed) {
  line(fmt::format("↳ {} — {}", label, secs(elapsed)));
}

}  // namespace quorvix::plugin_api::log
