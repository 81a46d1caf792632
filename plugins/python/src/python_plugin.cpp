/*
 * Adapts the Python analysis to the plugin interface. A tree counts as Python when any one of
 * three packaging markers exists at its root. The plugin describes a single file level, and it
 * hands analysis and test-path checks to analyze_python and python_is_test_path.
 */
#include "quorvix/plugin_python/python_plugin.hpp"

#include <algorithm>
#include <array>

#include "quorvix/plugin_api/file_graph.hpp"
#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_python/analysis.hpp"
#include "quorvix/plugin_python/source_files.hpp"

namespace quorvix::plugin_python {

namespace fs = std::filesystem;

namespace {

constexpr std::array kMarkers{"pyproject.toml", "setup.py", "setup.cfg"};

}  // namespace

std::string_view PythonPlugin::name() const { return "python"; }

bool PythonPlugin::detect(const fs::path& root, const plugin_api::AnalyzeOptions&) const {
  // detect_with_marker decides what counts as present; the tests show that a directory with a
  // marker's name is enough.
  return std::any_of(kMarkers.begin(), kMarkers.end(),
                     [&](const char* marker) { return plugin_api::detect_with_marker(root, marker); });
}

std::vector<plugin_api::Level> PythonPlugin::levels() const { return {plugin_api::file_level("files")}; }

// The level name is not read: the plugin describes only the level "files".
plugin_api::Graph PythonPlugin::analyze(const fs::path& root, const std::string&,
                                        const plugin_api::AnalyzeOptions& options) const {
  return analyze_python(root, options);
}

bool PythonPlugin::is_test_path(const std::string& path) const { return python_is_test_path(path); }

}  // namespace quorvix::plugin_python
