#include "quorvix/plugin_typescript/typescript_plugin.hpp"

#include <tree_sitter_grammars.h>

#include "quorvix/plugin_javascript/level.hpp"
#include "quorvix/plugin_javascript/source_files.hpp"

namespace quorvix::plugin_typescript {

namespace fs = std::filesystem;
namespace js = plugin_javascript;

const js::EcmascriptDialect& typescript_dialect() {
  static const js::EcmascriptDialect dialect{
      {"ts", "tsx", "mts", "cts"},
      {"ts", "tsx", "mts", "cts", "js", "jsx"},
      [](const fs::path& file) { return file.extension() == ".tsx" ? tree_sitter_tsx() : tree_sitter_typescript(); },
  };
  return dialect;
}

plugin_api::Graph analyze_typescript(const fs::path& root, const plugin_api::AnalyzeOptions& options) {
  return js::analyze_ecmascript(root, typescript_dialect(), options);
}

std::string_view TypescriptPlugin::name() const { return "typescript"; }

bool TypescriptPlugin::detect(const fs::path& root, const plugin_api::AnalyzeOptions&) const {
  return js::detect_with_marker(root, "tsconfig.json");
}

std::vector<plugin_api::Level> TypescriptPlugin::levels() const { return {js::ecmascript_level("files")}; }

plugin_api::Graph TypescriptPlugin::analyze(const fs::path& root, const std::string&,
                                            const plugin_api::AnalyzeOptions& options) const {
  return analyze_typescript(root, options);
}

bool TypescriptPlugin::is_test_path(const std::string& path) const { return js::ecmascript_is_test_path(path); }

}  // namespace quorvix::plugin_typescript
