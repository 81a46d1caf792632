/*
 * Turns the "files" level graph into violations and writes violations as JSON. Each cycle group
 * whose kind is over its budget becomes a violation, located at the first edge found inside it.
 * Every node that is not external is checked against six per-file metric limits in batches on the
 * workers, with the results joined in node order. apply_cycle_rules removes the groups and node
 * markers of kinds that are off. evaluate_stored_levels applies it to a copy of a stored level, so
 * a baseline is judged by today's rules.
 */
#include "quorvix/cli/violations.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "quorvix/graph/attrs.hpp"
#include "quorvix/plugin_api/json_record.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::cli {

namespace json = plugin_api::json;
using graph::LevelGraph;
using plugin_api::Node;

namespace {

constexpr std::string_view kLevel = "files";
// Cycle messages list at most this many members; a longer group is cut short and its size is
// given.
constexpr std::size_t kShownMembers = 4;

struct LimitedMetric {
  std::string_view key;
  std::string_view label;
  // Points to the member of MetricThresholds that holds this metric's limit;
  // check_metric_threshold reads it with .*.
  std::optional<double> MetricThresholds::*limit;
};

// Evaluation order of the per-file limits.
constexpr std::array<LimitedMetric, 6> kLimitedMetrics = {{
    {"hk", "Henry-Kafura hk", &MetricThresholds::hk},
    {"cyclomatic", "cyclomatic complexity", &MetricThresholds::cyclomatic},
    {"cognitive", "cognitive complexity", &MetricThresholds::cognitive},
    {"fan_in", "fan-in", &MetricThresholds::fan_in},
    {"fan_out", "fan-out", &MetricThresholds::fan_out},
    {"loc", "source loc", &MetricThresholds::loc},
}};

// Exact decimal rounding of the binary value, ties to even; "inf" for +infinity.
std::string fixed_text(double value, int decimals) {
  // 512 bytes hold the fixed form of any finite double at the decimal counts used here (0 and 1),
  // since the integer part has at most 309 digits.
  char buffer[512];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

void push_violation(std::vector<Violation>& out, std::string rule, std::string location,
                    std::optional<std::uint32_t> line, std::string message, double weight) {
  auto info = rule_info(rule);
  // Ids missing from the catalogue, such as "cycle.unknown", get the group "?".
  std::string_view group = info ? info->group : std::string_view("?");
  out.push_back({std::move(rule), group, kLevel, std::move(location), line, std::move(message), weight});
}

std::string join(const std::vector<std::string>& ids, std::size_t count, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += ids[i];
  }
  return out;
}

std::string cycle_message(const graph::CycleGroup& group) {
  const std::size_t total = group.nodes.size();
  const std::size_t shown = std::min(kShownMembers, total);
  if (group.kind == "mutual") return "mutual cycle between " + join(group.nodes, shown, " ↔ ");
  if (group.kind == "chain") {
    // A chain of 6 members shows four of them and then " → … (6 nodes total)". A chain of 3 shows
    // all three and closes with " → (back to start)".
    std::string tail = shown < total ? fmt::format(" → … ({} nodes total)", total) : " → (back to start)";
    return "chain cycle: " + join(group.nodes, shown, " → ") + tail;
  }
  // Kinds other than mutual and chain show their first four members and how many were left out.
  std::string tail = shown < total ? fmt::format(" (+{} more)", total - shown) : "";
  return "cycle: " + join(group.nodes, shown, " ↔ ") + tail;
}

std::uint32_t cycle_budget(const std::string& kind, const CycleRules& rules) {
  // A kind that is off or not known gets 0, so every group of it exceeds the budget.
  if (kind == "chain" && rules.chain.on) return rules.chain.max;
  if (kind == "mutual" && rules.mutual.on) return rules.mutual.max;
  return 0;
}

using Location = std::pair<std::string, std::optional<std::uint32_t>>;

// For each group, the source of the first edge inside it, with its line; else its first member.
// One pass over the edges for all groups: a tree holds hundreds of thousands of edges and may hold
// thousands of groups. Groups read from a snapshot may share members, so a member keeps every
// group it is in.
std::vector<Location> cycle_locations(const LevelGraph& level) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> groups_of;
  for (std::size_t group = 0; group < level.cycles.size(); ++group) {
    for (const std::string& member : level.cycles[group].nodes) groups_of[member].push_back(group);
  }
  std::vector<std::optional<Location>> found(level.cycles.size());
  std::size_t unfound = found.size();
  for (const auto& edge : level.edges) {
    // Stops the scan once every group has a location, since the edge list may be long.
    if (unfound == 0) break;
    const auto source = groups_of.find(edge.source);
    if (source == groups_of.end()) continue;
    const auto target = groups_of.find(edge.target);
    if (target == groups_of.end()) continue;
    for (const std::size_t group : source->second) {
      // An edge locates a group only when both of its ends are members of that group and the group
      // has no location yet.
      if (found[group] || std::find(target->second.begin(), target->second.end(), group) == target->second.end()) {
        continue;
      }
      found[group] = Location{edge.source, edge.line};
      --unfound;
    }
  }
  std::vector<Location> locations;
  locations.reserve(found.size());
  for (std::size_t group = 0; group < found.size(); ++group) {
    const auto& members = level.cycles[group].nodes;
    if (found[group]) {
      locations.push_back(std::move(*found[group]));
    } else {
      // A group with no inner edge found falls back to its first member, without a line. An empty
      // group gets an empty location.
      locations.push_back({members.empty() ? std::string() : members.front(), std::nullopt});
    }
  }
  return locations;
}

void collect_cycle_violations(const LevelGraph& level, const CycleRules& rules, std::vector<Violation>& out) {
  std::map<std::string_view, std::size_t> counts;
  for (const auto& group : level.cycles) ++counts[group.kind];
  std::vector<Location> locations = cycle_locations(level);
  for (std::size_t index = 0; index < level.cycles.size(); ++index) {
    const graph::CycleGroup& group = level.cycles[index];
    const std::uint32_t budget = cycle_budget(group.kind, rules);
    const std::size_t count = counts[group.kind];
    // The budget bounds the number of groups of a kind, so once it is exceeded every group of that
    // kind is reported. With max 2 and 3 mutual groups, all 3 become violations, each noting
    // "(over budget: 3 > 2)".
    if (count <= budget) continue;
    std::string message = cycle_message(group);
    // With a budget of 0 there is no over-budget note, because any cycle already breaks the rule.
    if (budget != 0) message += fmt::format("  (over budget: {} > {})", count, budget);
    auto& [location, line] = locations[index];
    std::string rule = group.kind == "mutual"  ? "cycle.mutual"
                       : group.kind == "chain" ? "cycle.chain"
                                               : "cycle.unknown";
    push_violation(out, std::move(rule), std::move(location), line, std::move(message),
                   static_cast<double>(group.nodes.size()));
  }
}

// A number attribute as a real; booleans, texts and missing keys have no value.
void check_metric_threshold(const Node& node, const LimitedMetric& metric, const MetricThresholds& limits,
                            std::vector<Violation>& out) {
  const std::optional<double> value = graph::numeric_attr(node, std::string(metric.key));
  const std::optional<double>& limit = limits.*metric.limit;
  // The negated comparison also skips NaN values and limits. A value equal to its limit passes.
  if (!value || !limit || !(*value > *limit)) return;
  // The weight is how many times over the limit the value is: value 30 with limit 10 gives 3.0 and
  // "3.0× over budget". A limit of 0 or below gives infinity.
  const double weight = *limit > 0 ? *value / *limit : std::numeric_limits<double>::infinity();
  std::string message = fmt::format("{} {} exceeds limit {} ({}× over budget)", metric.label, fixed_text(*value, 0),
                                    fixed_text(*limit, 0), fixed_text(weight, 1));
  // The id is "threshold.file.<metric>". rule_info splits it back to the metric, and tune_hint to
  // "file.<metric>".
  push_violation(out, fmt::format("threshold.{}.{}", "file", metric.key), node.id, std::nullopt, std::move(message),
                 weight);
}

// Cycle violations in group order, then limit violations node by node. Batches of nodes are
// checked on the workers and their violations joined in node order.
std::vector<Violation> level_violations(const LevelGraph& level, const RulesConfig& rules) {
  std::vector<Violation> out;
  collect_cycle_violations(level, rules.cycles, out);
  // Each batch of up to 4096 nodes yields its own list, and the second callback appends these
  // lists after the cycle violations.
  constexpr std::size_t batch = 4096;
  workers::map_batches_in_order(
      level.nodes.size(), batch,
      [&](std::size_t first, std::size_t end) {
        std::vector<Violation> found;
        for (std::size_t i = first; i < end; ++i) {
          const Node& node = level.nodes[i];
          if (graph::is_external(node)) continue;
          for (const LimitedMetric& metric : kLimitedMetrics) {
            check_metric_threshold(node, metric, rules.thresholds.file, found);
          }
        }
        return found;
      },
      [&](std::size_t, std::vector<Violation> found) { std::move(found.begin(), found.end(), std::back_inserter(out)); });
  return out;
}

}  // namespace

void apply_cycle_rules(LevelGraph& level, const CycleRules& rules) {
  std::set<std::string, std::less<>> off;
  if (!rules.mutual.on) off.insert("mutual");
  if (!rules.chain.on) off.insert("chain");
  // With both kinds on, nothing is removed and the nodes are not walked.
  if (off.empty()) return;
  std::erase_if(level.cycles, [&](const graph::CycleGroup& group) { return off.count(group.kind) > 0; });
  for (Node& node : level.nodes) {
    auto found = node.attributes.find("cycle");
    if (found == node.attributes.end()) continue;
    // Only a text "cycle" attribute that names an off kind is erased; values of other types are
    // kept.
    auto kind = std::get_if<std::string>(&found->second);
    if (kind && off.count(*kind)) node.attributes.erase(found);
  }
}

std::vector<Violation> collect_violations(const std::map<std::string, LevelGraph>& graphs, const RulesConfig& rules) {
  auto found = graphs.find(std::string(kLevel));
  if (found == graphs.end()) return {};
  return level_violations(found->second, rules);
}

std::vector<Violation> evaluate_stored_levels(const std::map<std::string, LevelGraph>& graphs,
                                              const RulesConfig& rules) {
  auto found = graphs.find(std::string(kLevel));
  if (found == graphs.end()) return {};
  // The stored level is cloned so that the rules can strip cycles without changing the baseline
  // snapshot.
  LevelGraph files = graph::clone_level_graph(found->second);
  apply_cycle_rules(files, rules.cycles);
  return level_violations(files, rules);
}

// ---- JSON forms ----

namespace {

json::Value line_value(std::optional<std::uint32_t> line) {
  return line ? json::Value::unsigned_integer(*line) : json::Value();
}

}  // namespace

std::string write_violations_json(const std::vector<Violation>& violations) {
  // An empty list is written as "[]", with no line breaks.
  if (violations.empty()) return "[]";
  // The shared writer sorts object keys; this form keeps the field order, so only the object
  // frame is laid out here and every value goes through the shared writer.
  std::string out = "[";
  for (std::size_t i = 0; i < violations.size(); ++i) {
    const Violation& v = violations[i];
    const std::pair<std::string_view, json::Value> members[] = {
        {"rule", json::Value(v.rule)},         {"group", json::Value(v.group)},
        {"graph", json::Value(v.graph)},       {"location", json::Value(v.location)},
        {"line", line_value(v.line)},          {"message", json::Value(v.message)},
        {"weight", json::Value::floating(v.weight)},
    };
    // Each object sits on its own line indented two spaces, with its members indented four, in the
    // fixed order rule, group, graph, location, line, message, weight.
    out += i == 0 ? "\n  {" : ",\n  {";
    for (std::size_t m = 0; m < std::size(members); ++m) {
      out += m == 0 ? "\n    " : ",\n    ";
      out += json::write_compact(json::Value(members[m].first));
      out += ": ";
      out += json::write_compact(members[m].second);
    }
    out += "\n  }";
  }
  return out + "\n]";
}

json::Value violation_to_value(const Violation& violation) {
  json::Object object;
  json::put_string_field(object, "rule", violation.rule);
  json::put_str_field(object, "group", violation.group);
  json::put_str_field(object, "graph", violation.graph);
  json::put_string_field(object, "location", violation.location);
  json::put_value_entry(object, "line", line_value(violation.line));
  json::put_string_field(object, "message", violation.message);
  json::put_f64_field(object, "weight", violation.weight);
  return json::Value(std::move(object));
}

json::Value violations_to_value(const std::vector<Violation>& violations) {
  return json::list_to_value(violations, violation_to_value);
}

}  // namespace quorvix::cli
