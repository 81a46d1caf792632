/*
 * Keeps the fixed list of built-in language plugins and answers every plugin question by
 * exact-name look-up in it. detect_plugin asks each plugin whether its project markers are present
 * and insists on exactly one hit. run_plugin analyses at the "files" level and then reads the
 * plugin's levels. The remaining look-ups build a fresh list on each call and fall back to
 * defaults when the name is unknown.
 */
#include "plugins/registry.hpp"

#include <fmt/format.h>

#include "plugins/pending_plugin.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_javascript/javascript_plugin.hpp"
#include "quorvix/plugin_python/python_plugin.hpp"
#include "quorvix/plugin_typescript/typescript_plugin.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;

namespace {

// Linear scan that returns the first plugin whose name matches byte for byte, or nullptr when none
// does. The pointer is owned by `plugins` and stays valid only while that list lives.
const plugin_api::LanguagePlugin* find_plugin(const PluginList& plugins, std::string_view name) {
  for (const auto& plugin : plugins) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

}  // namespace

PluginList builtin_plugins() {
  PluginList plugins;
  // Rust has only a PendingPlugin here, so a Rust project is detected but its analysis always
  // throws.
  plugins.push_back(std::make_unique<PendingPlugin>("rust", std::vector<std::string>{"Cargo.toml"}));
  plugins.push_back(std::make_unique<plugin_python::PythonPlugin>());
  plugins.push_back(std::make_unique<plugin_javascript::JavascriptPlugin>());
  plugins.push_back(std::make_unique<plugin_typescript::TypescriptPlugin>());
  return plugins;
}

std::string builtin_plugin_names(const PluginList& plugins) {
  std::vector<std::string> names;
  for (const auto& plugin : plugins) names.emplace_back(plugin->name());
  return fmt::format("{}", fmt::join(names, ", "));
}

// Every plugin is asked, not only until the first hit, so a tree carrying markers of two languages
// is reported as ambiguous instead of one being picked silently. The error lists the detected
// names in list order.
std::string detect_plugin(const fs::path& root, const plugin_api::AnalyzeOptions& options,
                          const PluginList& plugins) {
  std::vector<std::string> detected;
  for (const auto& plugin : plugins) {
    if (plugin->detect(root, options)) detected.emplace_back(plugin->name());
  }
  if (detected.size() == 1) return detected.front();
  if (detected.empty()) {
    throw plugin_api::Error(fmt::format("could not auto-detect a plugin in {}: no project marker found — pass --plugin {}",
                                        root.string(), builtin_plugin_names(plugins)));
  }
  throw plugin_api::Error(
      fmt::format("ambiguous project in {}: markers for multiple plugins found ({}) — pass --plugin to choose",
                  root.string(), fmt::join(detected, ", ")));
}

PluginRun run_plugin(std::string_view name, const fs::path& root, const plugin_api::AnalyzeOptions& options,
                     const PluginList& plugins) {
  const plugin_api::LanguagePlugin* plugin = find_plugin(plugins, name);
  if (plugin == nullptr) {
    // Quoted, so an empty name or one with stray blanks is visible.
    throw plugin_api::Error(fmt::format("unknown plugin {}; built-in plugins are: {}",
                                        plugin_api::text::debug_quoted(name), builtin_plugin_names(plugins)));
  }
  // Levels are read only after analyze returns, so an analysis failure propagates before levels()
  // is ever called.
  PluginRun run;
  run.graph = plugin->analyze(root, "files", options);
  run.levels = plugin->levels();
  return run;
}

// Each of these look-ups builds a whole new plugin list just to find one entry. The plugin is
// destroyed on return, while the value it produced is returned by value.
std::map<std::string, plugin_api::Thresholds> plugin_thresholds(std::string_view name) {
  const PluginList plugins = builtin_plugins();
  const plugin_api::LanguagePlugin* plugin = find_plugin(plugins, name);
  return plugin ? plugin->thresholds() : std::map<std::string, plugin_api::Thresholds>{};
}

std::vector<plugin_api::Preset> plugin_presets(std::string_view name, std::vector<plugin_api::Preset> defaults,
                                               const plugin_api::AnalyzeOptions& options) {
  const PluginList plugins = builtin_plugins();
  const plugin_api::LanguagePlugin* plugin = find_plugin(plugins, name);
  // An unknown name gives back the caller's defaults untouched; a known plugin receives them by
  // move and decides what to return.
  return plugin ? plugin->presets(std::move(defaults), options) : defaults;
}

plugin_api::ToolVersions plugin_versions(std::string_view name, const fs::path& root,
                                         const plugin_api::AnalyzeOptions& options) {
  const PluginList plugins = builtin_plugins();
  const plugin_api::LanguagePlugin* plugin = find_plugin(plugins, name);
  return plugin ? plugin->versions(root, options) : plugin_api::ToolVersions{};
}

}  // namespace quorvix::cli
