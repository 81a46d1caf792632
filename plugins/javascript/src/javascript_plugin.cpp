#include "quorvix/plugin_javascript/javascript_plugin.hpp"

#include <tree_sitter_grammars.h>

#include "quorvix/plugin_javascript/level.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

const EcmascriptDialect& javascript_dialect() {
  static const EcmascriptDialect dialect{
      {"js", "jsx", "mjs", "cjs"},
      {"js", "jsx", "mjs", "cjs"},
      [](const fs::path&) { return tree_sitter_javascript(); },
  };
  return dialect;
}

std::string_view JavascriptPlugin::name() const { return "javascript"; }

bool JavascriptPlugin::detect(const fs::path& root, const plugin_api::AnalyzeOptions&) const {
  return detect_with_marker(root, "package.json");
}

std::vector<plugin_api::Level> JavascriptPlugin::levels() const { return {ecmascript_level("files")}; }

plugin_api::Graph JavascriptPlugin::analyze(const fs::path& root, const std::string&,
                                            const plugin_api::AnalyzeOptions& options) const {
  return analyze_ecmascript(root, javascript_dialect(), options);
}

bool JavascriptPlugin::is_test_path(const std::string& path) const { return ecmascript_is_test_path(path); }

}  // namespace quorvix::plugin_javascript
