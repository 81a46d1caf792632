/*
 * Runs the report command: checks the ranking options, loads the analysis and any baseline, picks
 * the artifacts and writes each through write_artifact to a destination expanded from a path
 * template. The snapshot is serialized once, its pieces going to the JSON file and, when a page is
 * asked for too, into the HTML viewer. The prompt and scorecard come last and are built from the
 * snapshot's `files` level. Each destination carries who chose its path: no origin for the command
 * line, an origin for a default or configuration, and a chooser for a configuration file in a
 * checkout.
 */
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "kept_until_exit.hpp"
#include "quorvix/cli/commands.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/cli/prompt.hpp"
#include "quorvix/cli/report.hpp"
#include "quorvix/cli/scorecard.hpp"
#include "quorvix/cli/violations.hpp"
#include "quorvix/graph/serialize.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/viewer/page.hpp"

namespace quorvix::cli {

namespace {

// The defaults name files by local time and the first three characters of the commit, under
// .quorvix in the working directory.
constexpr std::string_view kDefaultJsonPath = ".quorvix/{ts}-{git-hash-3}.json";
constexpr std::string_view kDefaultHtmlPath = ".quorvix/{ts}-{git-hash-3}.html";
constexpr std::string_view kDefaultPromptPath = ".quorvix/{ts}-{git-hash-3}-{preset}.md";
constexpr std::string_view kDefaultScorecardPath = "stdout";

// Only the command line asks for a prompt or a scorecard; unlike json and html, the configuration
// cannot.
bool prompt_asked(const Report& report) { return report.output_prompt || report.output_prompt_path.has_value(); }
bool scorecard_asked(const Report& report) {
  return report.output_scorecard || report.output_scorecard_path.has_value();
}

// The command line asks, else the configuration: its `enabled`, else whether it names a path.
bool artifact_asked(bool flag, const std::optional<std::string>& path, const OutputArtifact& configured) {
  if (flag || path) return true;
  // Without `enabled`, naming a path asks: a configured path alone writes the artifact, while
  // `enabled: false` turns it off even with a path.
  return configured.enabled.value_or(configured.path.has_value());
}

constexpr std::string_view kDefaultOrigin = "the default path";

// A path template with who chose it (see ArtifactDestination).
struct PathTemplate {
  std::string text;
  std::optional<std::string> origin;
  bool chosen_by_configuration = false;
};

// The command line's path, else the default.
PathTemplate template_for(const std::optional<std::string>& option, std::string_view fallback) {
  // No origin marks the caller's own path, which the output judge checks less strictly than one a
  // default or configuration chose.
  if (option) return {*option, std::nullopt};
  return {std::string(fallback), std::string(kDefaultOrigin)};
}

// The command line's path, else the configuration's (the caller's own when set inline), else the
// default.
PathTemplate template_for(const std::optional<std::string>& option, const Analysis& analysis,
                          const OutputArtifact& configured, std::string_view key, std::string_view fallback) {
  if (option || !configured.path) return template_for(option, fallback);
  // A configuration path given inline counts as the caller's own: no origin and no chooser.
  if (configured.path_given_inline) return {*configured.path, std::nullopt};
  // The origin reads, for example, "`output.json.path` in" followed by the configuration file, and
  // only this branch asks for a chooser.
  return {*configured.path, fmt::format("`{}` in {}", key, analysis.config_file.value_or("the configuration")),
          true};
}

ArtifactDestination expand_for(const Analysis& analysis, const PathTemplate& path_template) {
  const graph::Snapshot& snapshot = analysis.snapshot;
  std::optional<std::string> commit;
  if (snapshot.git) commit = snapshot.git->commit;
  // The chooser is the held directory at the root of the configuration's checkout, set only for a
  // path that configuration chose; held_at may still find none.
  return {expand_output_template(path_template.text, snapshot.target, commit, snapshot.generated_at),
          path_template.origin, analysis.held,
          path_template.chosen_by_configuration && analysis.config_checkout
              ? held_at(analysis.held, analysis.config_checkout->root)
              : std::nullopt};
}

void write_prompt(const Report& report, const Analysis& analysis, const graph::LevelGraph& level) {
  const graph::Snapshot& snapshot = analysis.snapshot;
  std::string preset_id;
  // An explicit --preset wins, else pick_preset recommends one from the files level; with neither
  // there is nothing to fill {preset} with.
  if (report.preset) {
    preset_id = *report.preset;
  } else if (auto picked = pick_preset(level, snapshot.presets)) {
    preset_id = *picked;
  } else {
    throw plugin_api::Error("no presets in the snapshot to recommend from");
  }
  if (report.severity.size() >= 2) {
    throw plugin_api::Error(
        "--output.prompt takes a single --severity (info | warning | auto); the scorecard accepts several");
  }
  Severity severity = report.severity.empty() ? Severity::automatic : parse_severity(report.severity.front());
  std::string text = build_prompt(level, snapshot.presets, preset_id, severity, report.top);

  ArtifactDestination destination = expand_for(analysis, template_for(report.output_prompt_path, kDefaultPromptPath));
  // {preset} is filled only here, once the preset is known; path_safe turns any slash in its id
  // into a dash.
  destination.path = fill_preset_placeholder(destination.path, preset_id);
  // On standard output the prompt is read in a terminal before it is pasted anywhere, so the
  // control characters of the snapshot's texts are shown escaped there; a file keeps them.
  if (is_standard_output(destination.path)) text = plugin_api::text::escape_terminal_controls(text);
  write_artifact(destination, text, "prompt");
}

void write_scorecard(const Report& report, const Analysis& analysis, const graph::LevelGraph& level) {
  const graph::Snapshot& snapshot = analysis.snapshot;
  std::vector<Severity> severities = report.severity.empty() ? std::vector{Severity::warning, Severity::info}
                                                             : parse_severities(report.severity);
  std::string text = build_scorecard(snapshot.plugin, level, snapshot.presets, severities, report.top, report.preset);
  write_artifact(expand_for(analysis, template_for(report.output_scorecard_path, kDefaultScorecardPath)), text,
                 "scorecard");
}

}  // namespace

void check_report_options(const Report& report) {
  if (report.index) {
    throw plugin_api::Error("--index is not supported; use --top N instead (--top 1 = the single worst module)");
  }
  // Ranking options with neither a prompt nor a scorecard asked are refused rather than silently
  // ignored.
  bool ranking_options = report.preset || !report.severity.empty() || report.top;
  if (ranking_options && !prompt_asked(report) && !scorecard_asked(report)) {
    throw plugin_api::Error("--preset/--severity/--top apply only with --output.prompt or --output.scorecard.");
  }
}

ArtifactSelection select_artifacts(const Report& report, const OutputConfig& output) {
  ArtifactSelection selected{
      .json = artifact_asked(report.output_json, report.output_json_path, output.json),
      .html = artifact_asked(report.output_html, report.output_html_path, output.html),
      .prompt = prompt_asked(report),
      .scorecard = scorecard_asked(report),
  };
  if (!selected.json && !selected.html && !selected.prompt && !selected.scorecard) {
    selected.json = selected.html = true;
  }
  return selected;
}

void run_report(const Report& report) {
  check_report_options(report);
  const Analysis& analysis = kept_until_exit(load_input(report.analyze, {}, {}));
  const graph::Snapshot* baseline = report.baseline ? &kept_until_exit(read_baseline(*report.baseline, analysis.held)) : nullptr;

  const graph::Snapshot& current = analysis.snapshot;
  ArtifactSelection selected = select_artifacts(report, analysis.output);

  // The page is made from the snapshot's written pieces when there are some, not by writing it again.
  std::vector<std::string> json_pieces;
  if (selected.json) {
    ArtifactDestination destination = expand_for(
        analysis, template_for(report.output_json_path, analysis, analysis.output.json, "output.json.path",
                               kDefaultJsonPath));
    write_artifact(
        destination,
        [&](const std::function<void(std::string_view)>& write) {
          // Each piece is written before it is moved into json_pieces, so the page reuses the
          // file's exact text; moving it first would write an empty piece.
          graph::write_snapshot_json(current, graph::JsonLayout::indented, [&](std::string piece) {
            write(piece);
            if (selected.html) json_pieces.push_back(std::move(piece));
          });
          write("\n");
        },
        "json");
  } else if (selected.html) {
    // With no JSON file asked, a compact serialization feeds only the page.
    graph::write_snapshot_json(current, graph::JsonLayout::compact,
                               [&](std::string piece) { json_pieces.push_back(std::move(piece)); });
  }
  if (selected.html) {
    ArtifactDestination destination = expand_for(
        analysis, template_for(report.output_html_path, analysis, analysis.output.html, "output.html.path",
                               kDefaultHtmlPath));
    // With a baseline the page is a comparison: ".quorvix/a.html" becomes ".quorvix/a-diff.html".
    if (baseline) destination.path = diff_page_path(destination.path);
    write_artifact(
        destination,
        [&](const std::function<void(std::string_view)>& write) {
          // json_pieces is complete here, since the JSON branch above has already run.
          viewer::write_html_viewer(baseline, std::move(json_pieces), write);
        },
        "html");
  }
  // The `files` level is required only when a prompt or scorecard is asked, after JSON and HTML
  // are already written.
  if (!selected.prompt && !selected.scorecard) return;

  auto files = current.graphs.find("files");
  if (files == current.graphs.end()) {
    throw plugin_api::Error("snapshot has no `files` level to build recommendations from");
  }
  if (selected.prompt) write_prompt(report, analysis, files->second);
  if (selected.scorecard) write_scorecard(report, analysis, files->second);
}

}  // namespace quorvix::cli
