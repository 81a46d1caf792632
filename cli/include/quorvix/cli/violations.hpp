#pragma once

// The rules of the `check` command: the fixed rule catalogue, the filter that switches cycle kinds
// off, and the collector that turns the "files" level into a list of findings.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/cli/config.hpp"
#include "quorvix/graph/level_graph.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace quorvix::cli {

// One finding of a rule on the "files" level.
struct Violation {
  std::string rule;         // "cycle.mutual", "cycle.chain", "cycle.unknown" or "threshold.file.<metric>"
  std::string_view group;   // catalogue group ("CYC", "CPX", "CPL", "SIZ") or "?"; static text
  std::string_view graph;   // the level the rule ran on: "files"; static text
  std::string location;     // a node id; may be empty
  std::optional<std::uint32_t> line;
  std::string message;
  double weight = 0.0;      // ordering severity: member count, or value / limit (+inf for a limit <= 0)
  bool operator==(const Violation&) const = default;
};

// One record of the rule catalogue; all texts are static.
struct RuleInfo {
  std::string_view id;
  std::string_view group;
  std::string_view title;
  std::string_view why;
  std::string_view fix;
};

extern const std::array<RuleInfo, 8> RULES;

// The catalogue record of a rule id: "cycle.*" ids are looked up whole, others by the text after
// their last "." ("threshold.file.hk" finds "hk").
std::optional<RuleInfo> rule_info(std::string_view rule_id);

// How to change the rule from the command line and the configuration file; empty for other ids.
std::string tune_hint(std::string_view rule_id);

// Removes the cycle groups of switched-off kinds and the `cycle` markers naming them.
void apply_cycle_rules(graph::LevelGraph& level, const CycleRules& rules);

// The findings on the level "files" (none when there is no such level): cycle violations in group
// order, then limit violations node by node. Not sorted by weight.
std::vector<Violation> collect_violations(const std::map<std::string, graph::LevelGraph>& graphs,
                                          const RulesConfig& rules);

// Re-evaluates stored levels under the given rules: `apply_cycle_rules` on a copy of the level
// "files", then the findings of `collect_violations` on that copy. The stored levels stay as they are.
std::vector<Violation> evaluate_stored_levels(const std::map<std::string, graph::LevelGraph>& graphs,
                                              const RulesConfig& rules);

// An indented JSON array with each object's keys in field order; "[]" when empty.
std::string write_violations_json(const std::vector<Violation>& violations);
plugin_api::json::Value violation_to_value(const Violation& violation);
plugin_api::json::Value violations_to_value(const std::vector<Violation>& violations);

}  // namespace quorvix::cli
