#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/cli/args.hpp"
#include "quorvix/cli/config.hpp"
#include "quorvix/cli/held_directory.hpp"
#include "quorvix/cli/violations.hpp"
#include "quorvix/graph/snapshot.hpp"

namespace quorvix::cli {

// What the input front hands to a command: the parts of the effective
// configuration the commands read, the snapshot and the "files" violations.
struct Analysis {
  RulesConfig rules;
  OutputConfig output;
  // Where the configuration came from; absent for the built-in defaults.
  std::optional<std::string> config_file;
  graph::Snapshot snapshot;
  std::vector<Violation> violations;
  // The directories a pull request may have written (held_directories), whose links no output
  // path may take out of them.
  std::vector<HeldDirectory> held{};
  // The checkout that holds the configuration file, whose output paths must lead into it where it
  // is one of `held` (the caller's own directories are only as a repository).
  std::optional<Checkout> config_checkout{};
};

// Analyses a source tree, or reads back a snapshot file (".json") or a report
// page (".htm", ".html") and evaluates the rules on a copy of its levels.
// Throws plugin_api::Error.
Analysis load_input(const AnalyzeArgs& args, const std::vector<std::string>& cycle_rules,
                    const std::vector<std::string>& thresholds);

// Reads the snapshot a command compares with: read_snapshot, once the path is known to go through
// no link out of one of `held` (the run's held directories) or of a repository checkout. Throws
// plugin_api::Error.
graph::Snapshot read_baseline(const std::filesystem::path& path, const std::vector<HeldDirectory>& held);

// Reads a stored snapshot: a report page by its ".htm"/".html" extension,
// anything else as JSON. Only schema version "2" is accepted. Throws
// plugin_api::Error.
graph::Snapshot read_snapshot(const std::filesystem::path& path);

}  // namespace quorvix::cli
