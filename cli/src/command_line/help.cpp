/*
 * Builds the help and usage texts from the command table in a fixed layout: commands indented two
 * spaces and padded to eight columns, and each option's help indented ten spaces with its default
 * and possible values below it.
 */
#include "command_line/help.hpp"

#include <fmt/format.h>

namespace quorvix::cli {

namespace {

constexpr std::string_view help_subcommand_about = "Print this message or the help of the given subcommand(s)";

std::string option_line(const OptionSpec& option) {
  // e.g. `      --top <TOP>`; a flag has no value name and shows just `--name`.
  std::string line = fmt::format("      --{}", option.name);
  if (!option.value_name.empty()) line += fmt::format(" <{}>", option.value_name);
  return line;
}

}  // namespace

std::string top_level_usage() { return fmt::format("Usage: {} <COMMAND>", program_name); }

std::string command_usage(const CommandSpec& command) {
  return fmt::format("Usage: {} {} [OPTIONS] [{}]", program_name, command.name, command.positional.value_name);
}

std::string top_level_help() {
  std::string text = fmt::format("{}\n\n{}\n\nCommands:\n", program_about, top_level_usage());
  for (const auto& command : subcommands()) text += fmt::format("  {:<8}{}\n", command.name, command.about);
  // help is not in the table, so its line is added by hand after the subcommands.
  text += fmt::format("  {:<8}{}\n", "help", help_subcommand_about);
  text += "\nOptions:\n  -h, --help     Print help\n  -V, --version  Print version\n";
  return text;
}

std::string command_help(const CommandSpec& command) {
  std::string text = fmt::format("{}\n\n{}\n\nArguments:\n", command.about, command_usage(command));
  const auto& positional = command.positional;
  // The positional is always shown in brackets, as optional, with its default.
  text += fmt::format("  [{}]\n          {}\n\n          [default: {}]\n\nOptions:\n", positional.value_name,
                      positional.help, positional.default_value);
  for (const auto& option : command.options) {
    text += option_line(option) + "\n          " + std::string(option.help) + "\n";
    if (!option.default_value.empty()) text += fmt::format("\n          [default: {}]\n", option.default_value);
    if (!option.possible_values.empty()) {
      text += fmt::format("\n          Possible values:\n");
      for (auto value : option.possible_values) text += fmt::format("          - {}\n", value);
    }
    text += "\n";
  }
  text += "  -h, --help\n          Print help\n";
  return text;
}

}  // namespace quorvix::cli
