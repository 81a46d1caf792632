#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

using PluginList = std::vector<std::unique_ptr<plugin_api::LanguagePlugin>>;

// The built-in plugins, made afresh on every call, in the order "rust", "python",
// "javascript", "typescript"; every registry operation selects among them by exact name.
PluginList builtin_plugins();

// The names of `plugins` (by default the built-in ones) joined by ", ".
std::string builtin_plugin_names(const PluginList& plugins = builtin_plugins());

// The one plugin whose project marker lies directly under `root`; fails when none or
// several do.
std::string detect_plugin(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options,
                          const PluginList& plugins = builtin_plugins());

struct PluginRun {
  plugin_api::Graph graph;
  std::vector<plugin_api::Level> levels;
};

// The named plugin's "files" graph and, once that analysis has succeeded, its levels.
// An unknown name fails; an analysis error is passed on unchanged.
PluginRun run_plugin(std::string_view name, const std::filesystem::path& root,
                     const plugin_api::AnalyzeOptions& options, const PluginList& plugins = builtin_plugins());

// Look-ups that answer an unknown name with the interface defaults.
std::map<std::string, plugin_api::Thresholds> plugin_thresholds(std::string_view name);
std::vector<plugin_api::Preset> plugin_presets(std::string_view name, std::vector<plugin_api::Preset> defaults,
                                               const plugin_api::AnalyzeOptions& options);
plugin_api::ToolVersions plugin_versions(std::string_view name, const std::filesystem::path& root,
                                         const plugin_api::AnalyzeOptions& options);

}  // namespace quorvix::cli
