// Stand-in for the report command until its artifacts exist. It already
// resolves the input and loads the configuration, so the start line,
// the "config: " line and configuration errors behave as in a real run.
#include <filesystem>

#include <fmt/format.h>

#include "quorvix/cli/commands.hpp"
#include "quorvix/cli/config_load.hpp"
#include "quorvix/cli/text.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {

namespace {

void load_then_stop(const AnalyzeArgs& args, const std::vector<std::string>& cycle_rules,
                    const std::vector<std::string>& thresholds, std::string_view command) {
  std::error_code error;
  std::filesystem::path root = std::filesystem::canonical(args.input, error);
  if (error) {
    throw plugin_api::Error(error.message())
        .context(fmt::format("input not found: {}", to_valid_utf8(args.input.native())));
  }
  plugin_api::with_context("configuration error", [&] {
    return load_config(root, args.config, args.ignore_paths, cycle_rules, thresholds);
  });
  throw plugin_api::Error(fmt::format("the {} command is not available yet", command));
}

}  // namespace

void run_report(const Report& report) { load_then_stop(report.analyze, {}, {}, "report"); }

}  // namespace quorvix::cli
