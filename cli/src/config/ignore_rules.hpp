#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/ignore_glob.hpp"
#include "quorvix/cli/config.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

// Removes the project's nodes whose root-relative id an ignore glob matches
// and, when asked, the external crates reached only through development
// dependencies; edges touching a removed node go with it. Throws
// plugin_api::Error (an invalid glob, or the dev-only computation failing)
// and leaves the graph unchanged then.
void apply_ignore_rules(plugin_api::Graph& graph, const IgnoreConfig& ignore, const std::filesystem::path& root);

// "{name}/rest" gives "rest" (every leading "/" dropped); ids that do not
// begin with a placeholder come back unchanged.
std::string_view strip_root_placeholder(std::string_view id);

// The ids to remove: external crates by the dev-only names, other nodes by the globs.
std::set<std::string> collect_ignored_nodes(const std::vector<plugin_api::Node>& nodes,
                                            const std::set<std::string>& dev_only_crates, const GlobSet* globs);

}  // namespace quorvix::cli
