#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvix/cli/config.hpp"
#include "quorvix/cli/held_directory.hpp"

namespace quorvix::cli {

struct LoadedConfig {
  Config config;
  // Where the configuration came from; absent for the built-in defaults.
  std::optional<std::string> config_file;
  // The directory a pull request may have written that holds the file (a checkout, or the
  // analysed tree without one), whose output paths must lead into it; absent for a file of the
  // caller's outside every such directory, and for the built-in defaults.
  std::optional<Checkout> checkout{};
};

// Finds and reads the configuration source, writes the "config: " progress
// line, then applies in order the inline `--config KEY=VALUE` overrides, the
// `--ignore` globs, the `--cycle-rule` items and the `--threshold` items.
// Throws plugin_api::Error; callers add the context "configuration error".
LoadedConfig load_config(const std::filesystem::path& root, const std::vector<std::string>& config_args,
                         const std::vector<std::string>& ignore_globs, const std::vector<std::string>& cycle_rules,
                         const std::vector<std::string>& thresholds);

// "on"/"true" or "off"/"false", exactly.
bool parse_on_off(std::string_view text);
// "on"/"true", "off"/"false" or a count of allowed cycles.
CycleBudget parse_cycle_rule(std::string_view text);
// "SCOPE.METRIC" into its two pieces.
std::pair<std::string, std::string> parse_threshold_key(std::string_view key);
void set_metric_threshold(MetricThresholds& limits, std::string_view scope, std::string_view metric, double value);

}  // namespace quorvix::cli
