/*
 * Adapts one EcmascriptDialect to the plugin interface. The name and marker file come from the
 * constructor. Detection looks for the marker under the root. A single "files" level is offered.
 * Analysis and test-path checks forward to the shared ECMAScript functions.
 */
#include "quorvix/plugin_javascript/ecmascript_plugin.hpp"

#include "quorvix/plugin_api/file_graph.hpp"
#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_javascript/source_files.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

std::string_view EcmascriptPlugin::name() const { return name_; }

bool EcmascriptPlugin::detect(const fs::path& root, const plugin_api::AnalyzeOptions&) const {
  return plugin_api::detect_with_marker(root, marker_);
}

std::vector<plugin_api::Level> EcmascriptPlugin::levels() const { return {plugin_api::file_level("files")}; }

// The level name is not read: both dialects describe only the level "files".
plugin_api::Graph EcmascriptPlugin::analyze(const fs::path& root, const std::string&,
                                            const plugin_api::AnalyzeOptions& options) const {
  // `dialect_` is dereferenced on each call, so the dialect it points to must outlive the plugin.
  // JavascriptPlugin passes a function-local static.
  return analyze_ecmascript(root, *dialect_, options);
}

bool EcmascriptPlugin::is_test_path(const std::string& path) const { return ecmascript_is_test_path(path); }

}  // namespace quorvix::plugin_javascript
