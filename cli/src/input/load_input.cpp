/*
 * Routes an analyze command by its input. A stored snapshot or report page is read and checked
 * again against the current rules, while anything else goes to the full analysis pipeline. The
 * snapshot branch refuses options that only apply to a fresh analysis, reads the file only once
 * the held directories are known, and loads configuration from the working directory. Both
 * branches return the same Analysis shape.
 */
#include <filesystem>

#include <fmt/format.h>

#include "input/read_held_snapshot.hpp"
#include "input/snapshot_input.hpp"
#include "pipeline/pipeline.hpp"
#include "quorvix/cli/config_load.hpp"
#include "quorvix/cli/held_directory.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Error;

// The first of the two options found throws, and --plugin is tested before --ignore, so giving
// both reports only --plugin.
void refuse_analysis_options(const AnalyzeArgs& args) {
  std::string input = plugin_api::text::path_text(args.input);
  if (args.plugin) {
    throw Error(fmt::format("--plugin does not apply to a snapshot input ({}): there is nothing to analyze", input));
  }
  if (!args.ignore_paths.empty()) {
    throw Error(fmt::format("--ignore does not apply to a snapshot input ({}): there is nothing to analyze", input));
  }
}

// A path that cannot be resolved, for example one that does not exist, becomes nothing instead of
// an exception.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

Analysis load_snapshot_input(const AnalyzeArgs& args, const std::vector<std::string>& cycle_rules,
                             const std::vector<std::string>& thresholds) {
  // This runs before any file is touched, so a misplaced option fails even when the snapshot path
  // is bad.
  refuse_analysis_options(args);
  std::error_code error;
  std::filesystem::path workspace = std::filesystem::current_path(error);
  if (error) throw plugin_api::os_error(error.value());
  // The held directories are worked out before the read so read_held_snapshot can check the file's
  // path against them.
  std::vector<HeldDirectory> held = held_directories_for_snapshot(real_path(args.input), workspace);
  graph::Snapshot snapshot = read_held_snapshot("snapshot", args.input, workspace, held);
  // Configuration is looked up from the working directory rather than from the snapshot's
  // location, and with an empty ignore list, since --ignore was refused above.
  LoadedConfig loaded = plugin_api::with_context(
      "configuration error", [&] { return load_config(workspace, args.config, {}, cycle_rules, thresholds); });
  // The rules run on copies: the snapshot goes back to the command as stored.
  std::vector<Violation> violations = evaluate_stored_levels(snapshot.graphs, loaded.config.rules);
  // The configuration checkout joins `held` before `held` is moved into the result.
  hold_configuration_checkout(held, loaded.checkout);
  return Analysis{loaded.config.rules,   loaded.config.output, std::move(loaded.config_file), std::move(snapshot),
                  std::move(violations), std::move(held),      std::move(loaded.checkout)};
}

}  // namespace

Analysis load_input(const AnalyzeArgs& args, const std::vector<std::string>& cycle_rules,
                    const std::vector<std::string>& thresholds) {
  // Only the extension decides, so a directory named "out.json" is taken as a snapshot.
  if (is_snapshot_input(args.input)) return load_snapshot_input(args, cycle_rules, thresholds);
  return run_pipeline(args, cycle_rules, thresholds);
}

}  // namespace quorvix::cli
