/*
 * Keeps the process arguments so the command line can be echoed with git origin credentials
 * masked, and turns steady-clock time since a Timer's start into whole milliseconds.
 * remember_process_args must run before command_text, or the echo is just "quorvix".
 */
#include "quorvix/cli/timer.hpp"

#include <fmt/format.h>

#include "git/url_credentials.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/log.hpp"

namespace quorvix::cli {

namespace {

std::vector<std::string>& stored_args() {
  static std::vector<std::string> args;
  return args;
}

// A git origin address given on the command line is echoed and stored
// without its credentials.
std::string shown_arg(const std::string& previous, const std::string& arg) {
  // The option may come as its own argument, with the address in the next one, or in the
  // `--git.origin=URL` form. In the second case the option and its '=' are kept and only the text
  // after them is masked.
  constexpr std::string_view option = "--git.origin";
  if (previous == option) return mask_url_credentials(arg);
  if (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=') {
    return arg.substr(0, option.size() + 1) + mask_url_credentials(std::string_view(arg).substr(option.size() + 1));
  }
  return arg;
}

}  // namespace

void remember_process_args(int argc, const char* const* argv) {
  // argv[0], the program path, is left out; when argc is 0 nothing is stored.
  stored_args().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string command_text() {
  std::string text = "quorvix";
  std::string previous;
  for (const auto& arg : stored_args()) {
    text += ' ';
    text += plugin_api::text::to_valid_utf8(shown_arg(previous, arg));
    // The raw argument is remembered, not the masked one, so the next call compares against the
    // option name exactly as it was typed.
    previous = arg;
  }
  return text;
}

std::uint64_t elapsed_ms(std::chrono::nanoseconds elapsed) {
  // duration_cast truncates, so 1.9 ms counts as 1.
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
