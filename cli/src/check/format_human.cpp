/*
 * Renders check findings as readable console text. print_human writes a headline (a tick line when
 * the total `n` is zero, else the count with project and plugin), then one block per shown finding
 * from append_block, then a group summary from group_count_labels. A baseline verdict line follows
 * in both cases. `shown` may hold fewer findings than `n`.
 */
#include <algorithm>

#include <fmt/format.h>

#include "check/formats.hpp"
#include "quorvix/cli/build_settings.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::text::escape_controls;

// Names, messages and the project come from the tree or the snapshot: their control characters
// are shown escaped rather than sent to the terminal.
void append_block(std::string& out, const Violation& v) {
  out += fmt::format("{}  ·  {}  ·  {} graph\n", v.rule, v.group, escape_controls(v.graph));
  if (!v.location.empty()) out += fmt::format("  where  {}\n", escape_controls(v.location));
  out += fmt::format("  issue  {}\n", escape_controls(v.message));
  // The why and fix lines appear only when the catalogue knows the rule; an unknown id prints just
  // the header, location, issue and reference lines.
  if (auto info = rule_info(v.rule)) {
    out += fmt::format("  why    {}\n", info->why);
    out += fmt::format("  fix    {}\n", info->fix);
  }
  if (std::string hint = tune_hint(v.rule); !hint.empty()) out += fmt::format("  tune   {}\n", hint);
  out += fmt::format("  ref    {}/quorvix-cli/ERRORS.md#group-{}\n\n", DOCS_BASE_URL, ascii_lower(v.group));
}

}  // namespace

// Groups are counted in the order they first appear, which a linear search keeps and a sorted map
// would not: CYC, SIZ, CYC gives "CYC×2  SIZ×1". An empty list gives "".
std::string group_count_labels(const std::vector<Violation>& shown) {
  std::vector<std::pair<std::string_view, std::size_t>> counts;
  for (const Violation& v : shown) {
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == v.group; });
    if (found == counts.end()) {
      counts.emplace_back(v.group, 1);
    } else {
      ++found->second;
    }
  }
  std::string out;
  // Two blanks separate entries, with none before the first.
  for (const auto& [group, count] : counts) out += fmt::format("{}{}×{}", out.empty() ? "" : "  ", group, count);
  return out;
}

void print_human(std::string& out, std::size_t n, const std::vector<Violation>& shown, std::string_view project,
                 std::string_view plugin, const std::optional<std::string>& verdict) {
  if (n == 0) {
    out += fmt::format("✓ quorvix check: no violations in {} ({} plugin).\n", escape_controls(project),
                       escape_controls(plugin));
  } else {
    out += fmt::format("quorvix check — {} violation(s) in {} ({} plugin)\n", n, escape_controls(project),
                       escape_controls(plugin));
    // Fewer shown than found means --top cut the list.
    if (shown.size() < n) {
      out += fmt::format("  showing the {} worst by severity; run without --top to see all\n", shown.size());
    }
    out += "Each finding below is self-contained — copy a block into an AI assistant to act on it.\n";
    out += fmt::format("Full rule reference: {}/quorvix-cli/ERRORS.md\n\n", DOCS_BASE_URL);
    for (const Violation& v : shown) append_block(out, v);
    // "shown" warns that the counts cover only the printed blocks, not all `n` findings.
    out += fmt::format("Summary ({}): {}\n", shown.size() == n ? "total" : "shown", group_count_labels(shown));
  }
  if (verdict) out += fmt::format("\nBaseline verdict: {}\n", *verdict);
}

}  // namespace quorvix::cli
