#pragma once

#include <string_view>

#include "quorvix/plugin_api/plugin.hpp"
#include "quorvix/plugin_javascript/analysis.hpp"

namespace quorvix::plugin_javascript {

// A plugin for one ECMAScript dialect, recognised by one project marker file; the
// JavaScript and TypeScript plugins differ only in these three values.
class EcmascriptPlugin : public plugin_api::LanguagePlugin {
 public:
  std::string_view name() const final;
  bool detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options) const final;
  std::vector<plugin_api::Level> levels() const final;
  plugin_api::Graph analyze(const std::filesystem::path& root, const std::string& level,
                            const plugin_api::AnalyzeOptions& options) const final;
  bool is_test_path(const std::string& path) const final;

 protected:
  EcmascriptPlugin(std::string_view name, std::string_view marker, const EcmascriptDialect& dialect)
      : name_(name), marker_(marker), dialect_(&dialect) {}

 private:
  std::string_view name_;
  std::string_view marker_;
  const EcmascriptDialect* dialect_;
};

}  // namespace quorvix::plugin_javascript
