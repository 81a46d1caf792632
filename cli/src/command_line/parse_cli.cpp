#include <unistd.h>

#include <cstdlib>

#include "command_line/parse_arguments.hpp"
#include "quorvix/cli/args.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "write_all.hpp"

namespace quorvix::cli {

Cli parse_cli(int argc, const char* const* argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ParseOutcome outcome = parse_arguments(args);
  if (outcome.cli) return std::move(*outcome.cli);
  write_last_words(STDOUT_FILENO, outcome.standard_output);
  // An argument may be a name from the tree, quoted here as it was given.
  write_last_words(STDERR_FILENO, plugin_api::text::escape_log_lines(outcome.standard_error));
  std::exit(outcome.exit_status);
}

}  // namespace quorvix::cli
