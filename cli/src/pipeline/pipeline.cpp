/*
 * Runs a full analysis of a source directory and packages it as a snapshot together with its rule
 * violations. The input is resolved, checked for links out of checkouts and configured. Roots, git
 * details and tool versions are started before the plugin runs and collected only where first
 * needed. The plugin's graph goes through complexity annotation, finalization, relativization,
 * ignore rules, cycle detection and filtering, hk annotation and stats, and then assemble_level
 * builds the "files" level. Three timed stages are recorded in the snapshot.
 */
#include "pipeline/pipeline.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "checkouts/link_walk.hpp"
#include "command_line/command_table.hpp"
#include "config/ignore_rules.hpp"
#include "git/git_info.hpp"
#include "pipeline/assemble_level.hpp"
#include "pipeline/started_early.hpp"
#include "plugins/registry.hpp"
#include "quorvix/cli/config_load.hpp"
#include "quorvix/cli/held_directory.hpp"
#include "quorvix/cli/presets.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/cli/timer.hpp"
#include "quorvix/complexity/annotate.hpp"
#include "quorvix/graph/cycles.hpp"
#include "quorvix/graph/finalize.hpp"
#include "quorvix/graph/hk.hpp"
#include "quorvix/graph/relativize.hpp"
#include "quorvix/graph/stats.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "roots/roots.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;

// Links are resolved so the root is the real directory. A failure keeps the OS error with "input
// not found" as context.
fs::path canonical_input(const fs::path& input) {
  std::error_code error;
  fs::path root = fs::canonical(input, error);
  if (error) throw plugin_api::os_error(error.value()).context(fmt::format("input not found: {}", plugin_api::text::path_text(input)));
  return root;
}

fs::path working_directory() {
  std::error_code error;
  fs::path cwd = fs::current_path(error);
  if (error) throw plugin_api::os_error(error.value());
  return cwd;
}

// An explicit --plugin comes first, then the configuration's plugin, then detection, and "auto" in
// either defers to the next. Detection uses default options, without the ignore globs.
std::string choose_plugin(const AnalyzeArgs& args, const Config& config, const fs::path& root) {
  if (args.plugin && *args.plugin != "auto") return *args.plugin;
  if (config.plugin && *config.plugin != "auto") return *config.plugin;
  return detect_plugin(root, plugin_api::AnalyzeOptions{});
}

plugin_api::AnalyzeOptions plugin_options(const IgnoreConfig& ignore) {
  plugin_api::AnalyzeOptions options;
  options.ignore_globs = ignore.paths;
  options.skip_tests = ignore.tests;
  return options;
}

// Only nodes of kind "file" are counted, whatever other kinds the plugin emits.
std::size_t count_file_nodes(const plugin_api::Graph& graph) {
  return static_cast<std::size_t>(
      std::count_if(graph.nodes.begin(), graph.nodes.end(), [](const auto& node) { return node.kind == "file"; }));
}

// The cycle-rule filter works on a level; lend it the groups and the nodes.
void drop_switched_off_cycles(std::vector<graph::CycleGroup>& cycles, std::vector<plugin_api::Node>& nodes,
                              const CycleRules& rules) {
  // The groups and nodes are moved into a temporary level and back out, so nothing is copied. The
  // temporary level's other fields stay default.
  graph::LevelGraph level;
  level.cycles = std::move(cycles);
  level.nodes = std::move(nodes);
  apply_cycle_rules(level, rules);
  cycles = std::move(level.cycles);
  nodes = std::move(level.nodes);
}

graph::TextMap tool_versions(const std::string& plugin, const fs::path& root,
                             const plugin_api::AnalyzeOptions& options) {
  // "quorvix" is entered first, so a plugin that reports a tool of that name overrides it.
  graph::TextMap versions{{"quorvix", std::string(program_version)}};
  for (auto& [tool, version] : plugin_versions(plugin, root, options)) versions.insert_or_assign(tool, version);
  return versions;
}

}  // namespace

// "javascript" takes the presets of "typescript".
std::string plugin_alias(const std::string& name) { return name == "javascript" ? "typescript" : name; }

// The first level named "files" is taken and the other levels are discarded.
std::optional<plugin_api::Level> take_files_level(std::vector<plugin_api::Level> levels) {
  for (auto& level : levels) {
    if (level.name == "files") return std::move(level);
  }
  return std::nullopt;
}

// Without a level the set is empty, so no edge counts as a flow edge.
graph::FlowKinds flow_edge_kinds(const std::optional<plugin_api::Level>& level) {
  graph::FlowKinds kinds;
  if (!level) return kinds;
  for (const auto& [name, spec] : level->edge_kinds) {
    if (spec.flow) kinds.insert(name);
  }
  return kinds;
}

Analysis run_pipeline(const AnalyzeArgs& args, const std::vector<std::string>& cycle_rules,
                      const std::vector<std::string>& thresholds) {
  fs::path root = canonical_input(args.input);
  fs::path workspace = working_directory();
  std::vector<HeldDirectory> held = held_directories(root, workspace);
  // The analysed path is the pull request's too: a link of a checkout on it that leads elsewhere
  // would make quorvix take another directory's checkout, or none, for the one it runs in.
  refuse_links_out_of_checkouts("input", args.input, "directory", workspace, held);
  LoadedConfig loaded = plugin_api::with_context(
      "configuration error", [&] { return load_config(root, args.config, args.ignore_paths, cycle_rules, thresholds); });
  const Config& config = loaded.config;
  std::string plugin = choose_plugin(args, config, root);
  std::string command = command_text();
  plugin_api::AnalyzeOptions options = plugin_options(config.ignore);
  std::vector<graph::StageTime> timings;
  // Each query captures its inputs by copy, so it holds its own root, plugin and options.
  StartedEarly<graph::Roots> roots_query([root] { return collect_roots(root); });
  StartedEarly<std::optional<graph::GitInfo>> git_query(
      [root, overrides = GitOverrides{args.git_branch, args.git_commit, args.git_dirty_files, args.git_origin}] {
        return collect_git_info(root, overrides);
      });
  StartedEarly<graph::TextMap> versions_query([plugin, root, options] { return tool_versions(plugin, root, options); });

  Timer parse_timer("parse: structure");
  complexity::SharedParses shared_parses;
  // Only the plugin run gets this copy with the parsed_file hook. Each parsed file it reports goes
  // to shared_parses, which annotate reads below, while the plain options go to versions and
  // presets.
  plugin_api::AnalyzeOptions analyze_options = options;
  analyze_options.parsed_file = [&](const plugin_api::ParsedFile& parsed) { shared_parses.measure(parsed); };
  PluginRun run = plugin_api::with_context(fmt::format("plugin '{}' failed", plugin),
                                           [&] { return run_plugin(plugin, root, analyze_options); });
  plugin_api::Graph graph = std::move(run.graph);
  // Files are counted on the plugin's raw graph, before finalization and ignore rules.
  const std::size_t file_count = count_file_nodes(graph);
  // The run goes on, so that an empty tree still gets its snapshot, but a gate that passes on it
  // must not look like one that checked code.
  if (file_count == 0) {
    plugin_api::log::line(fmt::format(
        "warning: the {} plugin found no source file in {}, so nothing was analyzed; name the project's "
        "directory as INPUT, or its language with --plugin",
        plugin, plugin_api::text::path_text(root)));
  }
  std::string parse_detail = fmt::format("{} nodes from {} files", graph.nodes.size(), file_count);
  timings.push_back({parse_timer.label, stage_ms(std::move(parse_timer)), parse_detail});

  Timer complexity_timer("complexity");
  std::size_t annotated = complexity::annotate(graph.nodes, graph.file_paths, shared_parses);
  timings.push_back({complexity_timer.label, stage_ms(std::move(complexity_timer)),
                     fmt::format("{} nodes annotated", annotated)});

  Timer projection_timer("projection");
  graph::finalize_graph(graph);
  // Relativization needs the roots, so this is the first wait on a query.
  graph::Roots roots = roots_query.collect();
  graph::relativize_graph(graph, plugin_api::text::path_text(root), roots);
  // Ignore rules are applied after paths are relativized and before cycle detection, hk and stats,
  // which all work on the resulting graph.
  apply_ignore_rules(graph, config.ignore, root);
  std::optional<plugin_api::Level> level = take_files_level(std::move(run.levels));
  graph::FlowKinds flow = flow_edge_kinds(level);
  std::vector<graph::CycleGroup> cycles = graph::annotate_cycles(graph, flow);
  // Switched-off cycles are removed before hk annotation and stats.
  drop_switched_off_cycles(cycles, graph.nodes, config.rules.cycles);
  graph::annotate_hk(graph, flow);
  plugin_api::AttrMap stats = graph::compute_stats(graph);
  // The counts are taken before `graph` is moved into assemble_level.
  std::string projection_detail = fmt::format("nodes={} edges={}", graph.nodes.size(), graph.edges.size());
  graph::LevelGraph files = assemble_level(std::move(level), std::move(graph), std::move(cycles), std::move(stats),
                                           plugin_thresholds(plugin));
  // Roots are pruned on the assembled level's nodes, after the stats were computed.
  prune_roots(files.nodes, roots);
  timings.push_back({projection_timer.label, stage_ms(std::move(projection_timer)), projection_detail});

  std::map<std::string, graph::LevelGraph> graphs;
  graphs.emplace("files", std::move(files));
  // Violations come from the freshly built level, whereas a snapshot input evaluates its stored
  // levels.
  std::vector<Violation> violations = collect_violations(graphs, config.rules);
  // Git details and versions are waited on only after all analysis work is done.
  std::optional<graph::GitInfo> git = git_query.collect();
  graph::TextMap versions = versions_query.collect();
  auto presets = plugin_presets(plugin, collect_presets(PRESET_DEFS, plugin_alias(plugin)), options);

  graph::Snapshot snapshot = graph::Snapshot::make(
      std::move(command), plugin_api::text::path_text(workspace), plugin_api::text::path_text(root), plugin, loaded.config_file,
      std::move(versions), std::move(roots), std::move(git), std::move(timings), std::move(graphs), std::move(presets));
  // The configuration checkout joins `held` before `held` is moved into the result.
  hold_configuration_checkout(held, loaded.checkout);
  return Analysis{config.rules,          config.output,   std::move(loaded.config_file), std::move(snapshot),
                  std::move(violations), std::move(held), std::move(loaded.checkout)};
}

}  // namespace quorvix::cli
