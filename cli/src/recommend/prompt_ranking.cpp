/*
 * Ranks the modules and cycle groups of one graph level for the scorecard and prompts.
 * preset_breaches turns a preset's sort metric into internal modules ordered worst first, plus
 * counts of values above the warning and info thresholds. pick_preset compares those counts across
 * presets, and prompt_cycles orders cycle groups and resolves their member ids to nodes. Every
 * real comparison goes through std::strong_order, so NaN values take a fixed place and each sort
 * keeps a strict weak order. A metric a node lacks reads as 0.
 */
#include <algorithm>
#include <compare>
#include <unordered_map>

#include "quorvix/cli/prompt.hpp"
#include "quorvix/graph/attrs.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Node;

// Reals in their total order, so sorting never meets an unordered pair.
bool total_greater(double left, double right) { return std::strong_order(left, right) > 0; }
bool total_less(double left, double right) { return std::strong_order(left, right) < 0; }

// Stable, so nodes with equal hk keep their order in the level.
void sort_by_hk_descending(std::vector<const Node*>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [](const Node* left, const Node* right) {
    // Higher hk first; under strong_order a positive NaN ranks above +infinity and so comes first.
    return total_greater(metric_value(*left, "hk"), metric_value(*right, "hk"));
  });
}

// The metric descending, then sloc, then items.
bool worse_by_metric_sloc_items(const Node& left, const Node& right, std::string_view metric) {
  // A key is compared only when all earlier keys tie: with the metric equal at 12, sloc 300 sorts
  // before sloc 200.
  for (std::string_view key : {metric, std::string_view("sloc"), std::string_view("items")}) {
    double a = metric_value(left, key);
    double b = metric_value(right, key);
    if (total_greater(a, b)) return true;
    if (total_less(a, b)) return false;
  }
  // A full tie is not "worse", which keeps the ordering strict and lets stable_sort keep level
  // order.
  return false;
}

// Chain groups come first, then larger groups, then groups whose first member id sorts lower.
bool cycle_group_first(const graph::CycleGroup& left, const graph::CycleGroup& right) {
  bool left_chain = left.kind == "chain";
  bool right_chain = right.kind == "chain";
  if (left_chain != right_chain) return left_chain;
  if (left.nodes.size() != right.nodes.size()) return left.nodes.size() > right.nodes.size();
  // The sizes are equal here, so this only catches two empty groups; they tie, and front() is
  // never called on an empty vector.
  if (left.nodes.empty() || right.nodes.empty()) return left.nodes.empty() && !right.nodes.empty();
  return left.nodes.front() < right.nodes.front();
}

}  // namespace

double metric_value(const Node& node, std::string_view key) {
  return graph::numeric_attr(node, std::string(key)).value_or(0);
}

plugin_api::Thresholds metric_thresholds(const graph::LevelGraph& level, std::string_view key) {
  // A key without thresholds falls back to hk's thresholds, and to default Thresholds when neither
  // has any.
  for (std::string_view candidate : {key, std::string_view("hk")}) {
    auto found = level.node_attributes.find(std::string(candidate));
    if (found != level.node_attributes.end() && found->second.thresholds) return *found->second.thresholds;
  }
  return {};
}

bool is_internal_node(const Node& node) { return node.kind != "external"; }

bool is_cycle_member(const Node& node) {
  if (!is_internal_node(node)) return false;
  auto found = node.attributes.find("cycle");
  // A node is a cycle member when it is internal and carries a string-valued "cycle" attribute.
  return found != node.attributes.end() && std::holds_alternative<std::string>(found->second);
}

PresetBreaches preset_breaches(const graph::LevelGraph& level, std::string_view metric) {
  PresetBreaches result;
  // For cycles only members are listed, and both counts equal the member count, so every member
  // counts as a warning and as an info.
  if (metric == "cycle") {
    for (const auto& node : level.nodes) {
      if (is_cycle_member(node)) result.modules.push_back(&node);
    }
    sort_by_hk_descending(result.modules);
    result.warning_count = result.info_count = result.modules.size();
    return result;
  }
  plugin_api::Thresholds limits = metric_thresholds(level, metric);
  for (const auto& node : level.nodes) {
    if (!is_internal_node(node)) continue;
    // Every internal node is listed, breaching or not, so modules.front() names the top module
    // even when nothing breaches.
    result.modules.push_back(&node);
    double value = metric_value(node, metric);
    // Strictly greater: a value equal to the limit is no breach.
    if (value > limits.warning) ++result.warning_count;
    if (value > limits.info) ++result.info_count;
  }
  std::stable_sort(result.modules.begin(), result.modules.end(), [&](const Node* left, const Node* right) {
    return worse_by_metric_sloc_items(*left, *right, metric);
  });
  return result;
}

std::optional<std::string> pick_preset(const graph::LevelGraph& level, const std::vector<plugin_api::Preset>& presets) {
  const plugin_api::Preset* best = nullptr;
  PresetBreaches best_breaches;
  for (const auto& preset : presets) {
    PresetBreaches breaches = preset_breaches(level, preset.sort_metric);
    // More warnings wins and info breaks ties; a preset that only equals the best does not replace
    // it, so the earlier preset keeps a tie. With A at (3 warnings, 5 infos) and B at (3, 7), B
    // wins.
    bool better = best == nullptr || breaches.warning_count > best_breaches.warning_count ||
                  (breaches.warning_count == best_breaches.warning_count &&
                   breaches.info_count > best_breaches.info_count);
    if (better) {
      best = &preset;
      best_breaches = std::move(breaches);
    }
  }
  // Only an empty preset list leaves no choice.
  if (best == nullptr) return std::nullopt;
  return best->id;
}

std::vector<PromptCycle> prompt_cycles(const graph::LevelGraph& level, std::size_t count) {
  std::vector<const graph::CycleGroup*> groups;
  for (const auto& group : level.cycles) groups.push_back(&group);
  std::stable_sort(groups.begin(), groups.end(), [](const graph::CycleGroup* left, const graph::CycleGroup* right) {
    return cycle_group_first(*left, *right);
  });
  // Truncation comes after sorting, so the first count groups by the order above survive; count 0
  // keeps none.
  if (groups.size() > count) groups.resize(count);

  // The keys view the ids stored in level.nodes and stay valid while level does; for a duplicate
  // id, emplace keeps the first node.
  std::unordered_map<std::string_view, const Node*> by_id;
  for (const auto& node : level.nodes) by_id.emplace(node.id, &node);
  std::vector<PromptCycle> cycles;
  for (const auto* group : groups) {
    PromptCycle cycle{group, {}};
    for (const auto& id : group->nodes) {
      auto found = by_id.find(id);
      // Member ids that name no node in the level are left out.
      if (found != by_id.end()) cycle.members.push_back(found->second);
    }
    sort_by_hk_descending(cycle.members);
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

}  // namespace quorvix::cli
