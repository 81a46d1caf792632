#pragma once

#include "quorvix/plugin_api/plugin.hpp"
#include "quorvix/plugin_javascript/analysis.hpp"

namespace quorvix::plugin_typescript {

// The TypeScript dialect: .ts, .tsx, .mts and .cts files; .tsx parsed with the TSX
// grammar, the rest with the TypeScript grammar; imports may name .js or .jsx files.
const plugin_javascript::EcmascriptDialect& typescript_dialect();

plugin_api::Graph analyze_typescript(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options);

class TypescriptPlugin final : public plugin_api::LanguagePlugin {
 public:
  std::string_view name() const override;
  bool detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options) const override;
  std::vector<plugin_api::Level> levels() const override;
  plugin_api::Graph analyze(const std::filesystem::path& root, const std::string& level,
                            const plugin_api::AnalyzeOptions& options) const override;
  bool is_test_path(const std::string& path) const override;
};

}  // namespace quorvix::plugin_typescript
