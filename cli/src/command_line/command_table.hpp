#pragma once

#include <string_view>
#include <vector>

namespace quorvix::cli {

enum class ValueType { flag, text, path, u32, count, output_format };

struct OptionSpec {
  std::string_view name;        // without the leading "--"
  std::string_view value_name;  // empty for a flag
  ValueType type;
  bool repeatable;
  std::string_view help;
  std::string_view default_value;                 // shown in help; empty when none
  std::vector<std::string_view> possible_values;  // shown in help and checked
};

struct PositionalSpec {
  std::string_view value_name;
  std::string_view help;
  std::string_view default_value;
};

struct CommandSpec {
  std::string_view name;
  std::string_view about;
  PositionalSpec positional;
  std::vector<OptionSpec> options;  // in help order

  const OptionSpec* find(std::string_view option_name) const;
};

inline constexpr std::string_view program_name = "quorvix";
inline constexpr std::string_view program_version = "1.0.0-alpha.4";
inline constexpr std::string_view program_about =
    "Measures the structure of a source tree (dependency graph, per-file metrics, coupling, cycles) and gates "
    "changes to it";

const std::vector<CommandSpec>& subcommands();

}  // namespace quorvix::cli
