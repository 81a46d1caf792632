#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorvix/cli/args.hpp"

namespace quorvix::cli {

// What the command line asks for: a parsed command, or text to print and an
// exit status (help and version: standard output, 0; usage errors: standard
// error, 2).
struct ParseOutcome {
  std::optional<Cli> cli;
  int exit_status = 0;
  std::string standard_output;
  std::string standard_error;
};

// `args` are the process arguments after the program path.
ParseOutcome parse_arguments(const std::vector<std::string>& args);

}  // namespace quorvix::cli
