#pragma once

// The check command's output formats. Each appends its text to `out`; the command writes the
// whole text to standard output once it is complete.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvix/cli/config.hpp"
#include "quorvix/cli/violations.hpp"
#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace quorvix::cli {

// `n` counts the whole list to report; `shown` is its head that is printed.
void print_human(std::string& out, std::size_t n, const std::vector<Violation>& shown, std::string_view project,
                 std::string_view plugin, const std::optional<std::string>& verdict);
// "CYC×2  CPX×1": each group of the shown violations, in order of first appearance.
std::string group_count_labels(const std::vector<Violation>& shown);

// Today's cycle counts and worst per-file values as a configuration to copy; nothing without a
// level "files".
void print_suggested_config(std::string& out, const CycleRules& cycles,
                            const std::map<std::string, graph::LevelGraph>& graphs);
// The rounded maxima of the metrics cyclomatic, cognitive, hk, fan_in, fan_out, loc, zeros left out.
std::vector<std::pair<std::string_view, std::uint64_t>> suggested_thresholds(const graph::LevelGraph& level);

void print_github(std::string& out, const std::vector<Violation>& shown);

void print_sarif(std::string& out, const std::vector<Violation>& shown);
plugin_api::json::Value sarif_log(const std::vector<Violation>& shown);

void print_json(std::string& out, const std::vector<Violation>& shown, const std::optional<std::string>& verdict);

// The path below the analysed root of a location "{target}/<path>"; none for other locations.
std::optional<std::string_view> target_relative_path(std::string_view location);
// "location: message", or the message alone when the location is empty.
std::string located_message(const Violation& violation);
// The ASCII letters A-Z lowered; other bytes unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace quorvix::cli
