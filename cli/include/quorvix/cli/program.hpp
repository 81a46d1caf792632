#pragma once

#include <string>

#include "quorvix/cli/args.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {

// Runs the parsed command between the start line and the finish or error line.
// Rethrows the command's error after writing the error line.
void cli_main(const Cli& cli);

// The report that the entry point prints for an error that ends the process:
// "Error: ..." and, when there are causes, a "Caused by:" block.
std::string error_report(const plugin_api::Error& error);

// The whole process: parse, run, report; returns the exit status.
int run_program(int argc, const char* const* argv);

}  // namespace quorvix::cli
