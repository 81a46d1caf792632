#pragma once

#include "quorvix/plugin_api/plugin.hpp"
#include "quorvix/plugin_javascript/analysis.hpp"

namespace quorvix::plugin_javascript {

// The JavaScript dialect: .js, .jsx, .mjs and .cjs files, all parsed with the JavaScript grammar.
const EcmascriptDialect& javascript_dialect();

class JavascriptPlugin final : public plugin_api::LanguagePlugin {
 public:
  std::string_view name() const override;
  bool detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options) const override;
  std::vector<plugin_api::Level> levels() const override;
  plugin_api::Graph analyze(const std::filesystem::path& root, const std::string& level,
                            const plugin_api::AnalyzeOptions& options) const override;
  bool is_test_path(const std::string& path) const override;
};

}  // namespace quorvix::plugin_javascript
