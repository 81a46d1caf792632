#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvix::cli {

// Options shared by `check` and `report`.
struct AnalyzeArgs {
  std::filesystem::path input = ".";
  std::optional<std::string> plugin;
  std::vector<std::string> config;  // file paths and inline KEY=VALUE overrides, in order
  std::vector<std::string> ignore_paths;
  std::optional<std::string> git_branch;
  std::optional<std::string> git_commit;
  std::optional<std::uint32_t> git_dirty_files;
  std::optional<std::string> git_origin;
  bool operator==(const AnalyzeArgs&) const = default;
};

enum class OutputFormat { human, json, github, sarif };

struct Check {
  AnalyzeArgs analyze;
  std::vector<std::string> cycle_rules;  // KIND=on|off|N items
  std::vector<std::string> thresholds;   // file.METRIC=N items
  std::optional<std::filesystem::path> baseline;
  OutputFormat output_format = OutputFormat::human;
  std::optional<std::size_t> top;
  bool exit_zero = false;
  bool suggest_config = false;
  bool operator==(const Check&) const = default;
};

struct Report {
  AnalyzeArgs analyze;
  std::optional<std::filesystem::path> baseline;
  bool output_json = false;
  bool output_html = false;
  std::optional<std::string> output_json_path;
  std::optional<std::string> output_html_path;
  bool output_prompt = false;
  bool output_scorecard = false;
  std::optional<std::string> output_prompt_path;
  std::optional<std::string> output_scorecard_path;
  std::optional<std::string> preset;
  std::vector<std::string> severity;
  std::optional<std::size_t> top;
  std::optional<std::size_t> index;
  bool operator==(const Report&) const = default;
};

// A parsed command line: exactly one subcommand.
struct Cli {
  std::variant<Check, Report> command;
};

// Parses the process arguments (argv[0] is the program path). Prints help,
// version or a usage error and ends the process (status 0 or 2) instead of
// returning when the command line asks for that.
Cli parse_cli(int argc, const char* const* argv);

}  // namespace quorvix::cli
