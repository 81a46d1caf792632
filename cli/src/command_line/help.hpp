/*
 * Declares the text builders for top-level and per-subcommand help and usage.
 */
#pragma once

#include <string>

#include "command_line/command_table.hpp"

namespace quorvix::cli {

std::string top_level_help();
std::string command_help(const CommandSpec& command);
std::string top_level_usage();
std::string command_usage(const CommandSpec& command);

}  // namespace quorvix::cli
