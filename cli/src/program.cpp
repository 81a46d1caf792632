#include "quorvix/cli/program.hpp"

#include <unistd.h>

#include <csignal>

#include <fmt/format.h>

#include "quorvix/cli/commands.hpp"
#include "quorvix/cli/timer.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "write_all.hpp"

namespace quorvix::cli {

namespace {

// Continuation lines of a multi-line cause line up with its first line.
std::string indent_cause(const std::string& text, std::size_t column) {
  std::string out;
  std::string pad(column, ' ');
  for (char c : text) {
    out += c;
    if (c == '\n') out += pad;
  }
  return out;
}

}  // namespace

std::string error_report(const plugin_api::Error& error) {
  std::string report = "Error: " + error.message() + "\n";
  auto causes = error.causes();
  if (causes.empty()) return report;
  report += "\nCaused by:\n";
  if (causes.size() == 1) return report + "    " + indent_cause(causes.front(), 4) + "\n";
  for (std::size_t i = 0; i < causes.size(); ++i) {
    report += fmt::format("{:>5}: {}\n", i, indent_cause(causes[i], 7));
  }
  return report;
}

void cli_main(const Cli& cli) {
  std::string command = command_text();
  plugin_api::log::line("▶ " + command);
  Timer timer(command);
  try {
    std::visit(
        [](const auto& parsed) {
          if constexpr (std::is_same_v<std::decay_t<decltype(parsed)>, Check>) {
            run_check(parsed);
          } else {
            run_report(parsed);
          }
        },
        cli.command);
  } catch (const plugin_api::Error& error) {
    plugin_api::log::line(std::string("error: ") + error.what());
    throw;
  }
  log_finish(std::move(timer));
}

int run_program(int argc, const char* const* argv) {
  // A closed output pipe must surface as a write error, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  remember_process_args(argc, argv);
  Cli cli = parse_cli(argc, argv);
  try {
    try {
      cli_main(cli);
    } catch (const std::exception& unexpected) {
      if (dynamic_cast<const plugin_api::Error*>(&unexpected)) throw;
      // Library failures become ordinary errors with their own text.
      plugin_api::Error error(unexpected.what());
      plugin_api::log::line(std::string("error: ") + error.what());
      throw error;
    }
  } catch (const plugin_api::Error& error) {
    // Like the progress lines, the report may hold file names and texts from the tree.
    write_last_words(STDERR_FILENO, plugin_api::text::escape_log_lines(error_report(error)));
    return 1;
  }
  return 0;
}

}  // namespace quorvix::cli
