#pragma once

// The AI review prompt of `report`, and the ranking of modules per principle preset that the
// prompt and the console scorecard share. Everything here is a pure function of a snapshot's
// "files" level and its presets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

// The threshold tier of `--severity`. `automatic` is the word "auto".
enum class Severity { info = 0, warning = 1, automatic = 2 };

// "info", "warning" or "auto", exactly; anything else throws
// "invalid --severity '{}': expected info, warning, or auto".
Severity parse_severity(std::string_view word);
// Every word in order; the first invalid one throws.
std::vector<Severity> parse_severities(const std::vector<std::string>& words);

// "{root}/rest" becomes "rest"; any other id stays as it is. Either is escaped by escape_name: a
// file name must not break a line of the markdown prompt or the scorecard (a line feed could start
// a heading or an instruction of its own), nor pass for another name.
std::string display_path(std::string_view id);
// The text as one markdown code span, whatever it holds: the fence is one backquote longer than
// the longest run inside, and a space pads a text that begins or ends with a backquote, or with a
// space at both ends (a reader strips one there).
std::string code_span(std::string_view text);
// The metric's short label, else its label, else the key.
std::string metric_label(const graph::LevelGraph& level, std::string_view key);
// "1.2K"-style for metrics declared `abbreviate` from 1000 up, else the value rounded to an integer.
std::string format_metric_value(const graph::LevelGraph& level, std::string_view key, double value);

// A node attribute as a number: integers and floats; anything else, or nothing, is 0.
double metric_value(const plugin_api::Node& node, std::string_view key);
// The metric's own thresholds, else those of "hk", else both 0.
plugin_api::Thresholds metric_thresholds(const graph::LevelGraph& level, std::string_view key);
// A node whose kind is not "external".
bool is_internal_node(const plugin_api::Node& node);
// An internal node marked with a text `cycle` attribute.
bool is_cycle_member(const plugin_api::Node& node);

struct PresetBreaches {
  std::vector<const plugin_api::Node*> modules;  // the candidates, worst first
  std::uint64_t warning_count = 0;
  std::uint64_t info_count = 0;
};

// The modules of the level ranked for one sort metric ("cycle": the cycle members by hk), with
// how many exceed the warning and the info limit.
PresetBreaches preset_breaches(const graph::LevelGraph& level, std::string_view metric);

// The preset with the most warning breaches, then info breaches (first of equals); none when the
// list is empty.
std::optional<std::string> pick_preset(const graph::LevelGraph& level, const std::vector<plugin_api::Preset>& presets);

struct PromptCycle {
  const graph::CycleGroup* group;
  std::vector<const plugin_api::Node*> members;  // the member ids that name a node, by hk descending
};

// Up to `count` cycle groups, chains first, larger first, then by first member id.
std::vector<PromptCycle> prompt_cycles(const graph::LevelGraph& level, std::size_t count);

// The preset with exactly this id; throws "unknown --preset '{}'. Known presets: {}".
const plugin_api::Preset& find_preset(const std::vector<plugin_api::Preset>& presets, std::string_view id);

// The markdown prompt for one preset. Throws for an unknown preset id.
std::string build_prompt(const graph::LevelGraph& level, const std::vector<plugin_api::Preset>& presets,
                         std::string_view preset_id, Severity severity, std::optional<std::size_t> top);

}  // namespace quorvix::cli
