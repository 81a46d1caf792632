/*
 * Picks the graph nodes that an ignore configuration removes, then removes them with their edges.
 * apply_ignore_rules compiles the globs first, computes the dev-only crate names through cargo
 * only when the configuration asks for them, and stops early when neither rule applies.
 * collect_ignored_nodes tests external nodes only by crate name and every other node only by glob,
 * on its id with the root placeholder stripped.
 */
#include "config/ignore_rules.hpp"

#include <optional>

#include "config/ignore_dev_crates.hpp"
#include "quorvix/graph/attrs.hpp"

namespace quorvix::cli {

namespace {

// "ext:serde@1.0.0" and "ext:serde" both name the crate "serde".
std::optional<std::string_view> crate_name(std::string_view id) {
  constexpr std::string_view prefix = "ext:";
  // Without the prefix there is no crate name, so such an id never matches a dev-only name.
  if (!id.starts_with(prefix)) return std::nullopt;
  id.remove_prefix(prefix.size());
  // With no '@', find gives npos and the whole rest is the name.
  return id.substr(0, id.find('@'));
}

}  // namespace

std::string_view strip_root_placeholder(std::string_view id) {
  if (!id.starts_with('{')) return id;
  std::size_t close = id.find('}');
  // An id with an opening '{' but no '}' comes back unchanged.
  if (close == std::string_view::npos) return id;
  std::string_view rest = id.substr(close + 1);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  return rest;
}

std::set<std::string> collect_ignored_nodes(const std::vector<plugin_api::Node>& nodes,
                                            const std::set<std::string>& dev_only_crates, const GlobSet* globs) {
  std::set<std::string> ignored;
  for (const auto& node : nodes) {
    if (graph::is_external(node)) {
      auto name = crate_name(node.id);
      if (name && dev_only_crates.contains(std::string(*name))) ignored.insert(node.id);
    } else if (globs && globs->matches(strip_root_placeholder(node.id))) {
      ignored.insert(node.id);
    }
  }
  return ignored;
}

void apply_ignore_rules(plugin_api::Graph& graph, const IgnoreConfig& ignore, const std::filesystem::path& root) {
  // The globs are checked before cargo is run.
  std::optional<GlobSet> globs;
  if (!ignore.paths.empty()) globs.emplace(ignore.paths);
  std::set<std::string> dev_only = ignore.dev_only_crates ? dev_only_crate_names(root) : std::set<std::string>{};
  // With no rule to apply, the graph is left untouched.
  if (!globs && dev_only.empty()) return;

  std::set<std::string> ignored = collect_ignored_nodes(graph.nodes, dev_only, globs ? &*globs : nullptr);
  if (ignored.empty()) return;
  std::erase_if(graph.nodes, [&](const auto& node) { return ignored.contains(node.id); });
  // An edge goes if either of its ends was removed, so no edge is left pointing at a missing node.
  std::erase_if(graph.edges,
                [&](const auto& edge) { return ignored.contains(edge.source) || ignored.contains(edge.target); });
}

}  // namespace quorvix::cli
