/*
 * Builds the Markdown prompt for one preset: a principle section from the preset's title, summary
 * and link, then a list of selected modules, then optional sections of dependency edges that touch
 * them. Modules come either from dependency cycles, for the "cycle" metric, or from the metric's
 * breach ranking cut to a count set by `top` or by severity. Selected ids and internal edges are
 * string views and pointers into the level graph, so the level must stay alive while they are
 * used.
 */
#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "quorvix/cli/prompt.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Edge;
using plugin_api::Node;
using plugin_api::Preset;
using IdSet = std::unordered_set<std::string_view>;

// The suggested report file name embeds the preset id, so "DRY" gives
// ".quorvix/<YYYYMMDD-HHMMSS>-DRY.md". The download instruction appears only when the preset
// carries a doc_url.
std::string principle_section(const Preset& preset) {
  std::string text = fmt::format("# {}\n\n", preset.title);
  text += "I want to apply this to some modules in my system.\n\n";
  text += "## Summary\n\n";
  text += preset.prompt + "\n\n";
  if (preset.doc_url) {
    text += fmt::format("**Full principle:** [{0}]({0})\n\n", *preset.doc_url);
    text += "Download and read the full principle to understand it in detail. If you cannot download it, **stop the "
            "task immediately**.\n\n";
  }
  text += "## Task\n\n";
  text += "- Prepare a precise, detailed estimate and a report of where the modules below violate it.\n";
  text += "- If you find more serious violations elsewhere during research, mention them in the report too.\n";
  text += "- Show a summary of the report in chat.\n";
  text += fmt::format(
      "- If any violation is found, suggest saving the report to a file as a plan for a detailed review, named "
      "{}.\n\n",
      code_span(fmt::format(".quorvix/<YYYYMMDD-HHMMSS>-{}.md", preset.id)));
  text += "**Focus the research and report primarily on the modules below.**";
  return text;
}

std::string module_name(std::string_view id) { return code_span(display_path(id)); }

std::string module_line(std::string_view id) { return fmt::format("- {}\n", module_name(id)); }

// A module whose metric value is exactly 0 is listed without a value, so only non-zero readings
// show as "(label: value)". The description and formula come from the level's attribute spec for
// this metric when one exists.
std::string metric_modules_section(const graph::LevelGraph& level, std::string_view metric,
                                   const std::vector<const Node*>& modules) {
  std::string label = metric_label(level, metric);
  std::string text = fmt::format("## Modules ordered by {}\n\n", label);
  auto spec = level.node_attributes.find(std::string(metric));
  if (spec != level.node_attributes.end()) {
    if (spec->second.description) text += *spec->second.description + "\n\n";
    if (spec->second.formula) text += fmt::format("**Formula:** {}\n\n", code_span(*spec->second.formula));
  }
  for (const Node* node : modules) {
    double value = metric_value(*node, metric);
    text += value != 0 ? fmt::format("- {} ({}: {})\n", module_name(node->id), label,
                                     format_metric_value(level, metric, value))
                       : module_line(node->id);
  }
  return text;
}

// A single cycle gets a heading with its kind and size plus advice to fix cycles one at a time.
// Several cycles get subsections numbered from 1.
std::string cycle_modules_section(const std::vector<PromptCycle>& cycles) {
  std::string text;
  if (cycles.size() == 1) {
    const auto& cycle = cycles.front();
    text += fmt::format("## Modules in a dependency cycle ({}, {} modules)\n\n", cycle.group->kind,
                        cycle.members.size());
    text += "This is **one** dependency cycle; every module in it is listed below so the whole loop is visible. Fix "
            "one cycle at a time — `--top 2`+ lists several separate cycles at once and obscures how each one "
            "connects.\n\n";
    for (const Node* node : cycle.members) text += module_line(node->id);
    return text;
  }
  text += fmt::format("## {} dependency cycles (every member listed)\n\n", cycles.size());
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    text += fmt::format("### Cycle {} — {}, {} modules\n\n", i + 1, cycles[i].group->kind, cycles[i].members.size());
    for (const Node* node : cycles[i].members) text += module_line(node->id);
    text += "\n";
  }
  return text;
}

// Edges between two internal nodes of the level, in level order.
std::vector<const Edge*> internal_edges(const graph::LevelGraph& level) {
  // The set holds views of node ids, valid only while `level` is. An edge to an external node is
  // dropped even when its other end is selected.
  IdSet internal;
  for (const auto& node : level.nodes) {
    if (is_internal_node(node)) internal.insert(node.id);
  }
  std::vector<const Edge*> edges;
  for (const auto& edge : level.edges) {
    if (internal.contains(edge.source) && internal.contains(edge.target)) edges.push_back(&edge);
  }
  return edges;
}

// These three predicates split edges by which endpoints are selected. With {A,B} selected, A→B is
// within, C→A incoming and B→D outgoing, while C→D matches none.
bool edge_within_set(const Edge& edge, const IdSet& selected) {
  return selected.contains(edge.source) && selected.contains(edge.target);
}
bool is_incoming_edge(const Edge& edge, const IdSet& selected) {
  return selected.contains(edge.target) && !selected.contains(edge.source);
}
bool is_outgoing_edge(const Edge& edge, const IdSet& selected) {
  return selected.contains(edge.source) && !selected.contains(edge.target);
}

std::string connection_line(const Edge& edge) {
  return fmt::format("- {} → {} ({})", module_name(edge.source), module_name(edge.target), edge.kind);
}

// Keeps the matching edges in level order; when none match, the section is left out rather than
// emitted empty.
void write_connections(std::vector<std::string>& sections, std::string_view word,
                       const std::vector<const Edge*>& edges, const IdSet& selected,
                       bool (*belongs)(const Edge&, const IdSet&)) {
  std::vector<std::string> lines;
  for (const Edge* edge : edges) {
    if (belongs(*edge, selected)) lines.push_back(connection_line(*edge));
  }
  if (lines.empty()) return;
  sections.push_back(fmt::format("## Connections — {}\n\n{}", word, fmt::join(lines, "\n")));
}

// Gives how many top modules to show when `top` is absent. Automatic prefers the warning count and
// falls back to info, so warnings 0 with info 3 give 3. The result is at least 1 even when both
// counts are 0.
std::size_t count_for_severity(const PresetBreaches& breaches, Severity severity) {
  std::uint64_t count = 0;
  switch (severity) {
    case Severity::info: count = breaches.info_count; break;
    case Severity::warning: count = breaches.warning_count; break;
    case Severity::automatic: count = breaches.warning_count != 0 ? breaches.warning_count : breaches.info_count; break;
  }
  return static_cast<std::size_t>(std::max<std::uint64_t>(count, 1));
}

}  // namespace

// Exact, case-sensitive id match; an unknown id throws with every known id in list order.
const Preset& find_preset(const std::vector<Preset>& presets, std::string_view id) {
  for (const auto& preset : presets) {
    if (preset.id == id) return preset;
  }
  std::vector<std::string_view> known;
  for (const auto& preset : presets) known.push_back(preset.id);
  throw plugin_api::Error(fmt::format("unknown --preset '{}'. Known presets: {}", id, fmt::join(known, ", ")));
}

std::string build_prompt(const graph::LevelGraph& level, const std::vector<Preset>& presets,
                         std::string_view preset_id, Severity severity, std::optional<std::size_t> top) {
  const Preset& preset = find_preset(presets, preset_id);
  std::vector<std::string> sections{principle_section(preset)};

  std::vector<const Node*> selected;
  if (preset.sort_metric == "cycle") {
    // Without `top`, exactly one cycle is requested. Members of all returned cycles are pooled
    // into the selection, and with no cycles no module section is added.
    std::vector<PromptCycle> cycles = prompt_cycles(level, top.value_or(1));
    for (const auto& cycle : cycles) selected.insert(selected.end(), cycle.members.begin(), cycle.members.end());
    if (!selected.empty()) sections.push_back(cycle_modules_section(cycles));
  } else {
    PresetBreaches breaches = preset_breaches(level, preset.sort_metric);
    // An explicit `top` overrides severity, even 0, which selects nothing. The count is then
    // clamped to the ranked list, so asking for 5 of 3 gives 3.
    std::size_t count = top ? *top : count_for_severity(breaches, severity);
    selected.assign(breaches.modules.begin(), breaches.modules.begin() + std::min(count, breaches.modules.size()));
    if (!selected.empty()) sections.push_back(metric_modules_section(level, preset.sort_metric, selected));
  }

  // Each connection section needs a selected endpoint, so with an empty selection none is written.
  IdSet selected_ids;
  for (const Node* node : selected) selected_ids.insert(node->id);
  std::vector<const Edge*> edges = internal_edges(level);
  const auto& wanted = preset.connections;
  // Sections always come in the order common, in, out, whatever order the preset lists its words.
  auto wants = [&](std::string_view word) { return std::find(wanted.begin(), wanted.end(), word) != wanted.end(); };
  if (wants("common")) write_connections(sections, "common", edges, selected_ids, edge_within_set);
  if (wants("in")) write_connections(sections, "in", edges, selected_ids, is_incoming_edge);
  if (wants("out")) write_connections(sections, "out", edges, selected_ids, is_outgoing_edge);

  return fmt::format("{}\n", fmt::join(sections, "\n\n"));
}

}  // namespace quorvix::cli
