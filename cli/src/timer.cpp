#include "quorvix/cli/timer.hpp"

#include <fmt/format.h>

#include "quorvix/cli/text.hpp"
#include "quorvix/plugin_api/log.hpp"

namespace quorvix::cli {

namespace {

std::vector<std::string>& stored_args() {
  static std::vector<std::string> args;
  return args;
}

}  // namespace

void remember_process_args(int argc, const char* const* argv) {
  stored_args().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string command_text() {
  std::string text = "quorvix";
  for (const auto& arg : stored_args()) {
    text += ' ';
    text += to_valid_utf8(arg);
  }
  return text;
}

std::uint64_t elapsed_ms(std::chrono::nanoseconds elapsed) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::uint64_t stage_ms(Timer timer) {
  return elapsed_ms(std::chrono::steady_clock::now() - timer.start);
}

std::uint64_t log_finish(Timer timer) {
  auto elapsed = std::chrono::steady_clock::now() - timer.start;
  plugin_api::log::line(fmt::format("✓ {} — {}", timer.label, plugin_api::log::secs(elapsed)));
  return elapsed_ms(elapsed);
}

}  // namespace quorvix::cli
