/*
 * Configures the shared ECMAScript plugin for TypeScript: one dialect, the name "typescript", and
 * tsconfig.json as the file that detection looks for.
 */
#include "quorvix/plugin_typescript/typescript_plugin.hpp"

#include <tree_sitter_grammars.h>

namespace quorvix::plugin_typescript {

namespace fs = std::filesystem;
namespace js = plugin_javascript;

const js::EcmascriptDialect& typescript_dialect() {
  // Function-local static: built on first call and shared, so the returned reference stays valid.
  static const js::EcmascriptDialect dialect{
      {"ts", "tsx", "mts", "cts"},
      {"ts", "tsx", "mts", "cts", "js", "jsx"},
      [](const fs::path& file) { return file.extension() == ".tsx" ? tree_sitter_tsx() : tree_sitter_typescript(); },
  };
  return dialect;
}

TypescriptPlugin::TypescriptPlugin() : EcmascriptPlugin("typescript", "tsconfig.json", typescript_dialect()) {}

}  // namespace quorvix::plugin_typescript
