#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorvix/cli/args.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/graph/attrs.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

// Analyses the source tree at `args.input` into a snapshot with one "files"
// level and that level's violations. Throws plugin_api::Error.
Analysis run_pipeline(const AnalyzeArgs& args, const std::vector<std::string>& cycle_rules,
                      const std::vector<std::string>& thresholds);

// The folder of the principle documents: JavaScript shares TypeScript's.
std::string plugin_alias(const std::string& name);

// The first level named "files"; the others are dropped.
std::optional<plugin_api::Level> take_files_level(std::vector<plugin_api::Level> levels);

// The edge kinds the level declares as dependency flow.
graph::FlowKinds flow_edge_kinds(const std::optional<plugin_api::Level>& level);

}  // namespace quorvix::cli
