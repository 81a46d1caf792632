/*
 * Turns a plugin's graph into the stored "files" level. The plugin's level description, or a bare
 * one named "files", is merged with the metric and coupling catalogues, and thresholds are
 * attached to matching attributes. Declared attributes, kinds and groups that the graph does not
 * use are then dropped. The names in use are gathered by scanning nodes and edges in batches on
 * the workers. Display hints come from fixed name lists, kept to the metrics that internal nodes
 * carry.
 */
#include "pipeline/assemble_level.hpp"

#include <algorithm>
#include <span>

#include "quorvix/complexity/metric_specs.hpp"
#include "quorvix/graph/hk.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Dictionary;

// Fixed orders for each display hint. attribute_keys_with_kind keeps a list's order, drops names
// that no internal node carries, and always keeps "kind".
const std::vector<std::string> kSortMetrics{"hk", "sloc", "fan_out", "fan_in", "cyclomatic", "cognitive", "items", "cycle"};
const std::vector<std::string> kSizeMetrics{"loc", "hk"};
const std::vector<std::string> kCardMetrics{"hk", "sloc"};
const std::vector<std::string> kColumns{"kind",   "cycle",      "sloc",       "hk",    "fan_in", "fan_out", "volume",
                                        "bugs",   "effort",     "time",       "length", "vocabulary", "cyclomatic",
                                        "cognitive", "mi",      "mi_sei",     "lloc",  "cloc",   "blank",   "tloc"};
const std::vector<std::string> kSummaryMetrics{"cyclomatic", "cognitive", "sloc",   "mi",     "mi_sei", "volume",
                                               "bugs",       "effort",    "time",   "length", "vocabulary", "fan_in",
                                               "fan_out",    "hk",        "lloc",   "cloc",   "blank",  "tloc"};

// Existing keys are overwritten, so an entry from `from` replaces one with the same key.
template <typename T>
void insert_all(Dictionary<T>& into, Dictionary<T> from) {
  for (auto& [key, value] : from) into.insert_or_assign(key, std::move(value));
}

template <typename T, typename Keep>
void keep_keys(Dictionary<T>& map, Keep keep) {
  std::erase_if(map, [&](const auto& entry) { return !keep(entry.first); });
}

template <typename Items, typename Names>
std::set<std::string> collect(const Items& items, Names names) {
  std::set<std::string> found;
  for (const auto& item : items) names(item, found);
  return found;
}

// `collect` over the nodes or edges of a level, which may be many: batches of them are gathered
// on the workers and the names joined, which gives the same set in any order.
template <typename Item, typename Names>
std::set<std::string> collect_in_batches(const std::vector<Item>& items, Names names) {
  // With 10000 nodes the batches are 4096, 4096 and 1808 items. set::merge moves only the names
  // not already found, and duplicates stay behind in `part`.
  constexpr std::size_t batch = 4096;
  std::set<std::string> found;
  workers::map_batches_in_order(
      items.size(), batch,
      [&](std::size_t first, std::size_t end) {
        return collect(std::span<const Item>(items).subspan(first, end - first), names);
      },
      [&](std::size_t, std::set<std::string> part) { found.merge(part); });
  return found;
}

// Adds the keys of an attribute map to `found`. Both are in key order, so the two are walked side
// by side: nearly every node brings the keys found already, and each then costs one comparison
// instead of a search of the set.
void add_keys(const plugin_api::AttrMap& attributes, std::set<std::string>& found) {
  // Tracing found {a, c} with keys a, b, c: a matches and `at` moves to c; b is less than c, so it
  // is inserted before c and `at` moves back to c; c matches. The result is {a, b, c}.
  auto at = found.begin();
  for (const auto& [key, value] : attributes) {
    while (at != found.end() && *at < key) ++at;
    if (at == found.end() || key < *at) at = found.insert(at, key);
    ++at;
  }
}

// A grouping by key survives only if that attribute is still declared after pruning. A grouping
// without a key needs a function.
std::optional<plugin_api::Grouping> kept_grouping(const std::optional<plugin_api::Grouping>& grouping,
                                                  const Dictionary<plugin_api::AttributeSpec>& node_attributes) {
  if (!grouping) return std::nullopt;
  if (grouping->key ? node_attributes.contains(*grouping->key) : grouping->function.has_value()) return grouping;
  return std::nullopt;
}

}  // namespace

bool is_internal_node(const plugin_api::Node& node, const Dictionary<plugin_api::NodeKindSpec>& node_kinds) {
  // Only a boolean true marks a node external. False or a value of another type falls back to the
  // kind, and an undeclared kind counts as internal.
  if (auto found = node.attributes.find("external"); found != node.attributes.end()) {
    if (const bool* flag = std::get_if<bool>(&found->second); flag && *flag) return false;
  }
  auto kind = node_kinds.find(node.kind);
  return kind == node_kinds.end() || !kind->second.external.value_or(false);
}

std::vector<std::string> attribute_keys_with_kind(const std::vector<std::string>& defaults,
                                                  const std::set<std::string>& keys) {
  std::vector<std::string> kept;
  for (const auto& entry : defaults) {
    // "kind" is kept even though no node carries it as an attribute key.
    if (entry == "kind" || keys.contains(entry)) kept.push_back(entry);
  }
  return kept;
}

graph::LevelGraph assemble_level(std::optional<plugin_api::Level> level, plugin_api::Graph graph,
                                 std::vector<graph::CycleGroup> cycles, plugin_api::AttrMap stats,
                                 const std::map<std::string, plugin_api::Thresholds>& thresholds) {
  // Without a plugin level, a default one named "files" is used, so every declared set starts
  // empty.
  plugin_api::Level base;
  if (level) {
    base = std::move(*level);
  } else {
    base.name = "files";
  }
  auto [metric_attributes, metric_groups] = complexity::metric_specs();
  auto coupling = graph::coupling_specs();

  auto node_attributes = std::move(base.node_attributes);
  // The merge order is the plugin's own entries, then metrics, then coupling, so a later catalogue
  // wins on a key clash.
  insert_all(node_attributes, std::move(metric_attributes));
  insert_all(node_attributes, std::move(coupling.attributes));
  auto attribute_groups = std::move(base.attribute_groups);
  insert_all(attribute_groups, std::move(metric_groups));
  insert_all(attribute_groups, std::move(coupling.groups));

  // Thresholds for keys not declared after the merge are ignored, and matching ones replace any
  // limits already set.
  for (const auto& [key, limits] : thresholds) {
    if (auto entry = node_attributes.find(key); entry != node_attributes.end()) entry->second.thresholds = limits;
  }

  auto node_attribute_names =
      collect_in_batches(graph.nodes, [](const auto& node, auto& found) { add_keys(node.attributes, found); });
  // Pruning comes after thresholds are attached, so limits on attributes the graph never carries
  // are dropped with them.
  keep_keys(node_attributes, [&](const std::string& key) { return node_attribute_names.contains(key); });

  // Only keys on internal nodes feed the display hints, so a metric carried only by external nodes
  // is not offered for sorting or columns.
  auto internal_names = collect_in_batches(graph.nodes, [&](const auto& node, auto& found) {
    if (is_internal_node(node, base.node_kinds)) add_keys(node.attributes, found);
  });

  auto edge_attribute_names =
      collect_in_batches(graph.edges, [](const auto& edge, auto& found) { add_keys(edge.attributes, found); });
  keep_keys(base.edge_attributes, [&](const std::string& key) { return edge_attribute_names.contains(key); });

  auto edge_kind_names = collect_in_batches(graph.edges, [](const auto& edge, auto& found) { found.insert(edge.kind); });
  keep_keys(base.edge_kinds, [&](const std::string& key) { return edge_kind_names.contains(key); });

  // This runs on the pruned node attributes, and only node attributes are consulted. A group is
  // kept only while a surviving attribute names it.
  auto named_groups = collect(node_attributes, [](const auto& entry, auto& found) {
    if (entry.second.group) found.insert(*entry.second.group);
  });
  keep_keys(attribute_groups, [&](const std::string& key) { return named_groups.contains(key); });

  auto node_kind_names = collect_in_batches(graph.nodes, [](const auto& node, auto& found) { found.insert(node.kind); });
  // Cycle groups are gathered in a single pass, without batching.
  auto cycle_kind_names = collect(cycles, [](const auto& group, auto& found) { found.insert(group.kind); });

  graph::LevelUi ui;
  ui.sort_metrics = attribute_keys_with_kind(kSortMetrics, internal_names);
  // The default sort is "hk" when it survived, otherwise the first kept sort metric, and stays
  // unset when none survived. For example, with sort metrics {sloc, fan_out} the default is
  // "sloc".
  auto has_hk = std::find(ui.sort_metrics.begin(), ui.sort_metrics.end(), "hk") != ui.sort_metrics.end();
  if (has_hk) {
    ui.default_sort = "hk";
  } else if (!ui.sort_metrics.empty()) {
    ui.default_sort = ui.sort_metrics.front();
  }
  ui.grouping = kept_grouping(base.grouping, node_attributes);
  ui.size_metrics = attribute_keys_with_kind(kSizeMetrics, internal_names);
  ui.card_metrics = attribute_keys_with_kind(kCardMetrics, internal_names);
  ui.columns = attribute_keys_with_kind(kColumns, internal_names);
  ui.summary_metrics = attribute_keys_with_kind(kSummaryMetrics, internal_names);

  // The node-kind filter comes last: the internal-node test reads the declared kinds.
  keep_keys(base.node_kinds, [&](const std::string& key) { return node_kind_names.contains(key); });
  // Cycle kinds are cut to those that some cycle group uses.
  keep_keys(base.cycle_kinds, [&](const std::string& key) { return cycle_kind_names.contains(key); });

  // Every part is moved in, so `graph` and `base` are left moved-from.
  graph::LevelGraph assembled;
  assembled.edge_kinds = std::move(base.edge_kinds);
  assembled.node_attributes = std::move(node_attributes);
  assembled.edge_attributes = std::move(base.edge_attributes);
  assembled.attribute_groups = std::move(attribute_groups);
  assembled.node_kinds = std::move(base.node_kinds);
  assembled.cycle_kinds = std::move(base.cycle_kinds);
  assembled.nodes = std::move(graph.nodes);
  assembled.edges = std::move(graph.edges);
  assembled.cycles = std::move(cycles);
  assembled.stats = std::move(stats);
  assembled.ui = std::move(ui);
  return assembled;
}

}  // namespace quorvix::cli
