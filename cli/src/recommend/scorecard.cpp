/*
 * Builds the plain-text scorecard of one level: a table of presets with their breach counts and
 * top module, a WORST MODULES list, and a closing hint naming a preset for the report command. The
 * chosen severities are reduced to Tiers, which decide which count columns appear and which
 * breaches count. Table rows come from preset_breaches. The worst list depends on whether a preset
 * was named: a cycle preset lists the members of its cycles from prompt_cycles, another named
 * preset lists its leading modules by metric, and with none named every internal module is scored
 * over all thresholded attributes. Column widths are byte lengths, while padding counts
 * characters.
 */
#include "quorvix/cli/scorecard.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Node;
using plugin_api::Preset;

// Worst-module rows shown when no top is given.
constexpr std::size_t kDefaultWorstRows = 15;
constexpr std::size_t kMinIdWidth = 6;
constexpr std::size_t kMinPrincipleWidth = 9;
constexpr std::size_t kMaxPrincipleWidth = 34;
// Each mark is one character of several bytes, which char_count measures as one.
constexpr std::string_view kWarningMark = "⚠";
constexpr std::string_view kInfoMark = "ⓘ";

struct ScorecardRow {
  std::string id;
  std::string principle;
  std::string top;
  std::uint64_t warning_count = 0;
  std::uint64_t info_count = 0;
};

struct Breach {
  std::string metric;  // attribute key, or "cycle"
  // Value divided by the threshold it crossed; the largest ratio marks a module's worst breach.
  double ratio = 0;
  double value = 0;
  bool is_warning = false;
};

struct WorstModuleRow {
  std::string name;
  std::string worst;
  std::vector<std::string> others;
  std::uint64_t warning_count = 0;
  std::uint64_t info_count = 0;
  double hk = 0;
  bool has_warning = false;
};

struct Tiers {
  bool warnings = false;
  bool infos = false;
};

// "auto" enables both tiers, "info" only infos, "warning" only warnings; an empty list enables
// neither.
Tiers tiers_of(const std::vector<Severity>& severities) {
  Tiers tiers;
  for (Severity severity : severities) {
    tiers.warnings = tiers.warnings || severity != Severity::info;
    tiers.infos = tiers.infos || severity != Severity::warning;
  }
  return tiers;
}

std::size_t char_count(std::string_view text) {
  // Counts only bytes that are not UTF-8 continuation bytes, so each character counts once.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !plugin_api::text::is_continuation_byte(c); }));
}

// Blanks up to `width` characters; the widths themselves are byte lengths.
std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  std::size_t chars = char_count(text);
  // Text already at or past the width is returned unchanged.
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

// At most `width` bytes: longer texts keep their first width - 1 bytes (on a character boundary) and "…".
std::string fit_principle(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  // Callers pass at least kMinPrincipleWidth, so width - 1 does not wrap.
  std::size_t cut = width - 1;
  while (cut > 0 && plugin_api::text::is_continuation_byte(text[cut])) --cut;
  // The cut keeps at most width - 1 characters, so with the ellipsis the result spans at most
  // width characters.
  return text.substr(0, cut) + "…";
}

std::string principle_of(const std::string& title) {
  // "Size — Keep files small" gives "Keep files small"; a title without " — " is used whole.
  std::size_t dash = title.find(" — ");
  return dash == std::string::npos ? title : title.substr(dash + std::string_view(" — ").size());
}

// "Label value", or the label alone for a zero value.
std::string labelled_value(const graph::LevelGraph& level, std::string_view key, double value) {
  if (value == 0) return metric_label(level, key);
  return fmt::format("{} {}", metric_label(level, key), format_metric_value(level, key, value));
}

std::string top_module_text(const graph::LevelGraph& level, const Preset& preset, const PresetBreaches& breaches) {
  // No listed module: no internal nodes, or for the cycle preset no cycle members.
  if (breaches.modules.empty()) return "—";
  const Node& first = *breaches.modules.front();
  std::string path = display_path(first.id);
  if (preset.sort_metric == "cycle") return path + " (cycle)";
  double value = metric_value(first, preset.sort_metric);
  // A zero value shows the bare path, matching labelled_value's zero case.
  if (value == 0) return path;
  return fmt::format("{} ({})", path, labelled_value(level, preset.sort_metric, value));
}

std::string preset_table(const std::vector<ScorecardRow>& rows, Tiers tiers) {
  std::size_t id_width = kMinIdWidth;
  std::size_t principle_width = kMinPrincipleWidth;
  for (const auto& row : rows) {
    id_width = std::max(id_width, row.id.size());
    principle_width = std::max(principle_width, row.principle.size());
  }
  // Principles longer than 34 bytes are cut by fit_principle so the table stays narrow.
  principle_width = std::min(principle_width, kMaxPrincipleWidth);

  std::string text = pad_right("PRESET", id_width) + "  " + pad_right("PRINCIPLE", principle_width);
  // Count columns appear only for enabled tiers, and the rows below follow the same choice.
  if (tiers.warnings) text += fmt::format("  {}", kWarningMark);
  if (tiers.infos) text += fmt::format("  {}", kInfoMark);
  text += "  TOP MODULE\n";
  for (const auto& row : rows) {
    text += pad_right(row.id, id_width) + "  " + pad_right(fit_principle(row.principle, principle_width), principle_width);
    if (tiers.warnings) text += fmt::format("  {}", row.warning_count);
    if (tiers.infos) text += fmt::format("  {}", row.info_count);
    text += "  " + row.top + "\n";
  }
  return text;
}

double ratio_over(double value, double limit) {
  // A limit of zero or below makes the ratio infinite, so that breach ranks as a module's worst.
  return limit > 0 ? value / limit : std::numeric_limits<double>::infinity();
}

std::vector<Breach> node_breaches(const graph::LevelGraph& level, const Node& node, Tiers tiers) {
  std::vector<Breach> breaches;
  for (const auto& [key, spec] : level.node_attributes) {
    if (!spec.thresholds) continue;
    auto found = node.attributes.find(key);
    if (found == node.attributes.end()) continue;
    // Only integer and real attributes are checked; other values are skipped.
    if (!std::holds_alternative<std::int64_t>(found->second) && !std::holds_alternative<double>(found->second)) continue;
    double value = metric_value(node, key);
    // A warning breach excludes the info breach of the same metric; with warnings off, a value
    // over both limits counts as info.
    if (tiers.warnings && value > spec.thresholds->warning) {
      breaches.push_back({key, ratio_over(value, spec.thresholds->warning), value, true});
    } else if (tiers.infos && value > spec.thresholds->info) {
      breaches.push_back({key, ratio_over(value, spec.thresholds->info), value, false});
    }
  }
  // A cycle counts only under the warning tier, with a fixed ratio of 1.0.
  if (tiers.warnings && is_cycle_member(node)) breaches.push_back({"cycle", 1.0, 0, true});
  return breaches;
}

std::optional<WorstModuleRow> scored_row(const graph::LevelGraph& level, const Node& node, Tiers tiers) {
  std::vector<Breach> breaches = node_breaches(level, node, tiers);
  if (breaches.empty()) return std::nullopt;
  WorstModuleRow row{display_path(node.id), "", {}, 0, 0, metric_value(node, "hk"), false};
  const Breach* worst = &breaches.front();
  for (const auto& breach : breaches) {
    (breach.is_warning ? row.warning_count : row.info_count) += 1;
    // ">=" lets a later breach with an equal ratio take over as worst.
    if (std::strong_order(breach.ratio, worst->ratio) >= 0) worst = &breach;
  }
  row.worst = worst->metric == "cycle" ? "cycle" : labelled_value(level, worst->metric, worst->value);
  for (const auto& breach : breaches) {
    // Every other breach is named by its label alone, without a value.
    if (breach.metric == worst->metric) continue;
    row.others.push_back(breach.metric == "cycle" ? "cycle" : metric_label(level, breach.metric));
  }
  row.has_warning = row.warning_count > 0;
  return row;
}

std::vector<WorstModuleRow> scored_rows(const graph::LevelGraph& level, Tiers tiers, std::size_t limit) {
  std::vector<WorstModuleRow> rows;
  for (const auto& node : level.nodes) {
    if (!is_internal_node(node)) continue;
    if (auto row = scored_row(level, node, tiers)) rows.push_back(std::move(*row));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const WorstModuleRow& left, const WorstModuleRow& right) {
    // More warnings first, then more infos, then higher hk; rows that tie on all three keep level
    // order.
    if (left.warning_count != right.warning_count) return left.warning_count > right.warning_count;
    if (left.info_count != right.info_count) return left.info_count > right.info_count;
    return std::strong_order(left.hk, right.hk) > 0;
  });
  if (rows.size() > limit) rows.resize(limit);
  return rows;
}

WorstModuleRow member_row(const Node& node, std::string worst) {
  // Member rows always carry the warning mark and zero counts.
  return {display_path(node.id), std::move(worst), {}, 0, 0, metric_value(node, "hk"), true};
}

std::string worst_module_lines(const std::vector<WorstModuleRow>& rows) {
  if (rows.empty()) return "  (none)\n";
  std::size_t name_width = 0;
  for (const auto& row : rows) name_width = std::max(name_width, row.name.size());
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // Rows are numbered from 1, right-aligned in two columns.
    text += fmt::format("{:>2} {} {}  {}", i + 1, row.has_warning ? kWarningMark : kInfoMark,
                        pad_right(row.name, name_width), row.worst);
    if (!row.others.empty()) text += fmt::format("  +{}", fmt::join(row.others, ", "));
    text += "\n";
  }
  return text;
}

}  // namespace

std::string build_scorecard(std::string_view plugin, const graph::LevelGraph& level, const std::vector<Preset>& presets,
                            const std::vector<Severity>& severities, std::optional<std::size_t> top,
                            const std::optional<std::string>& preset_id) {
  std::vector<const Preset*> chosen;
  if (preset_id) {
    chosen.push_back(&find_preset(presets, *preset_id));
  } else {
    for (const auto& preset : presets) chosen.push_back(&preset);
  }
  Tiers tiers = tiers_of(severities);
  // The header's file count covers only internal nodes.
  std::size_t internal = static_cast<std::size_t>(std::count_if(level.nodes.begin(), level.nodes.end(), is_internal_node));
  std::string text = fmt::format("scorecard  ({}, {} files)\n\n", plugin_api::text::escape_controls(plugin), internal);

  std::vector<ScorecardRow> rows;
  for (const Preset* preset : chosen) {
    PresetBreaches breaches = preset_breaches(level, preset->sort_metric);
    // A named preset always gets its row, even without breaches.
    bool shown = (tiers.warnings && breaches.warning_count > 0) || (tiers.infos && breaches.info_count > 0) ||
                 preset_id.has_value();
    if (!shown) continue;
    rows.push_back({preset->id, principle_of(preset->title), top_module_text(level, *preset, breaches),
                    breaches.warning_count, breaches.info_count});
  }
  // Reached only when no preset was named, since a named preset always has a row.
  if (rows.empty()) return text + "No threshold breaches for the selected severity.\n";
  // Presets with more warnings come first, then more infos; ties keep the preset order.
  std::stable_sort(rows.begin(), rows.end(), [](const ScorecardRow& left, const ScorecardRow& right) {
    if (left.warning_count != right.warning_count) return left.warning_count > right.warning_count;
    return left.info_count > right.info_count;
  });
  text += preset_table(rows, tiers);

  text += "\nWORST MODULES\n";
  std::size_t limit = top.value_or(kDefaultWorstRows);
  std::vector<WorstModuleRow> worst;
  const Preset* single = preset_id ? chosen.front() : nullptr;
  if (single && single->sort_metric == "cycle") {
    // For a cycle preset, top counts cycles and defaults to one, not to 15 rows.
    std::vector<PromptCycle> cycles = prompt_cycles(level, top.value_or(1));
    if (cycles.size() == 1) {
      text += fmt::format("  one cycle ({}, {} modules) — all members listed; fix one cycle at a time (avoid --top 2+):\n",
                          cycles.front().group->kind, cycles.front().members.size());
    } else {
      text += fmt::format("  {} cycles — all members listed:\n", cycles.size());
    }
    for (const auto& cycle : cycles) {
      for (const Node* node : cycle.members) worst.push_back(member_row(*node, cycle.group->kind));
    }
  } else if (single) {
    // Without the limit on cycles, a named preset lists up to limit modules in its own metric
    // order.
    PresetBreaches breaches = preset_breaches(level, single->sort_metric);
    std::size_t count = std::min(limit, breaches.modules.size());
    for (std::size_t i = 0; i < count; ++i) {
      const Node& node = *breaches.modules[i];
      worst.push_back(member_row(node, labelled_value(level, single->sort_metric,
                                                      metric_value(node, single->sort_metric))));
    }
  } else {
    worst = scored_rows(level, tiers, limit);
  }
  text += worst_module_lines(worst);

  // The named preset is repeated; otherwise pick_preset suggests one, and an empty preset list
  // gives no hint.
  std::optional<std::string> hint = preset_id ? preset_id : pick_preset(level, presets);
  if (hint) text += fmt::format("\n→ quorvix report . --preset {} --output.prompt.path=…\n", *hint);
  return text;
}

}  // namespace quorvix::cli
