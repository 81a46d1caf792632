#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_api {

ToolVersions LanguagePlugin::versions(const std::filesystem::path&, const AnalyzeOptions&) const {
  return {};
}

std::vector<Preset> LanguagePlugin::presets(std::vector<Preset> defaults, const AnalyzeOptions&) const {
  return defaults;
}

std::map<std::string, Thresholds> LanguagePlugin::thresholds() const { return {}; }

}  // namespace quorvix::plugin_api
