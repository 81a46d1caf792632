/*
 * Stands in for a plugin that has a name and project markers but no analysis. Detection works from
 * the markers, while analysis always throws, levels are empty and no path counts as a test path.
 */
#include "plugins/pending_plugin.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/source_tree.hpp"

namespace quorvix::cli {

PendingPlugin::PendingPlugin(std::string name, std::vector<std::string> markers)
    : name_(std::move(name)), markers_(std::move(markers)) {}

std::string_view PendingPlugin::name() const { return name_; }

// True as soon as detect_with_marker finds any one marker under root. An empty marker list never
// detects, and the options are ignored.
bool PendingPlugin::detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions&) const {
  return std::any_of(markers_.begin(), markers_.end(), [&](const std::string& marker) {
    return plugin_api::detect_with_marker(root, marker);
  });
}

std::vector<plugin_api::Level> PendingPlugin::levels() const { return {}; }

plugin_api::Graph PendingPlugin::analyze(const std::filesystem::path&, const std::string&,
                                         const plugin_api::AnalyzeOptions&) const {
  throw plugin_api::Error(fmt::format("the {} plugin is not available in this build", name_));
}

bool PendingPlugin::is_test_path(const std::string&) const { return false; }

}  // namespace quorvix::cli
