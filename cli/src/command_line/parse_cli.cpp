#include <unistd.h>

#include <cstdlib>

#include "command_line/parse_arguments.hpp"
#include "quorvix/cli/args.hpp"

namespace quorvix::cli {

namespace {

void write_all(int fd, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

Cli parse_cli(int argc, const char* const* argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ParseOutcome outcome = parse_arguments(args);
  if (outcome.cli) return std::move(*outcome.cli);
  write_all(STDOUT_FILENO, outcome.standard_output);
  write_all(STDERR_FILENO, outcome.standard_error);
  std::exit(outcome.exit_status);
}

}  // namespace quorvix::cli
