#pragma once

#include <string>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

// Holds a built-in plugin's place in the registry until its component lands: it
// answers to the plugin's name and project markers, so detection already sees the
// project, and refuses to analyse.
class PendingPlugin final : public plugin_api::LanguagePlugin {
 public:
  PendingPlugin(std::string name, std::vector<std::string> markers);

  std::string_view name() const override;
  bool detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options) const override;
  std::vector<plugin_api::Level> levels() const override;
  plugin_api::Graph analyze(const std::filesystem::path& root, const std::string& level,
                            const plugin_api::AnalyzeOptions& options) const override;
  bool is_test_path(const std::string& path) const override;

 private:
  std::string name_;
  std::vector<std::string> markers_;
};

}  // namespace quorvix::cli
