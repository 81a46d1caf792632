#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::cli {

// The allowance for one kind of dependency cycle: off drops that kind from the
// results; on tolerates up to `max` cycles of it (on alone means none at all).
struct CycleBudget {
  bool on = true;
  std::uint32_t max = 0;

  static CycleBudget off() { return {false, 0}; }
  static CycleBudget allow(std::uint32_t max) { return {true, max}; }
  bool operator==(const CycleBudget&) const = default;
};

struct IgnoreConfig {
  std::vector<std::string> paths;
  bool tests = true;
  bool dev_only_crates = false;
  bool operator==(const IgnoreConfig&) const = default;
};

struct CycleRules {
  CycleBudget mutual;
  CycleBudget chain;
  bool operator==(const CycleRules&) const = default;
};

// Per-file limits; an absent field sets no limit for that metric.
struct MetricThresholds {
  std::optional<double> hk;
  std::optional<double> cyclomatic;
  std::optional<double> cognitive;
  std::optional<double> fan_in;
  std::optional<double> fan_out;
  std::optional<double> loc;
  bool operator==(const MetricThresholds&) const = default;
};

struct ThresholdRules {
  MetricThresholds file;
  bool operator==(const ThresholdRules&) const = default;
};

struct RulesConfig {
  CycleRules cycles;
  ThresholdRules thresholds;
  bool operator==(const RulesConfig&) const = default;
};

struct OutputArtifact {
  std::optional<std::string> path;
  std::optional<bool> enabled;
  // The caller set `path` inline on the command line; a path from a file must stay inside the
  // working directory.
  bool path_given_inline = false;
  bool operator==(const OutputArtifact&) const = default;
};

struct OutputConfig {
  OutputArtifact json;
  OutputArtifact html;
  bool operator==(const OutputConfig&) const = default;
};

// The effective configuration of one run; default construction gives the
// built-in defaults used when no configuration file is found.
struct Config {
  std::optional<std::string> plugin;
  IgnoreConfig ignore;
  RulesConfig rules;
  OutputConfig output;
  bool operator==(const Config&) const = default;
};

// What an error in a configuration text may show of it: the text itself (the source line, keys
// and values), or nothing of it, only where the error is and what was expected there, for a text
// that a link may have taken from a file no one meant to show.
enum class Quoting { file_text, nothing };

// Reads a whole `quorvix.toml` text. Throws plugin_api::Error whose message is
// the rendered "TOML parse error at line L, column C" block.
Config parse_config(std::string_view text, Quoting quoting = Quoting::file_text);

}  // namespace quorvix::cli
