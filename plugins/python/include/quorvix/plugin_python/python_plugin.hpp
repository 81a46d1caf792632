#pragma once

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_python {

// Python trees, recognised by pyproject.toml, setup.py or setup.cfg under the root.
class PythonPlugin final : public plugin_api::LanguagePlugin {
 public:
  std::string_view name() const override;
  bool detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options) const override;
  std::vector<plugin_api::Level> levels() const override;
  plugin_api::Graph analyze(const std::filesystem::path& root, const std::string& level,
                            const plugin_api::AnalyzeOptions& options) const override;
  bool is_test_path(const std::string& path) const override;
};

}  // namespace quorvix::plugin_python
