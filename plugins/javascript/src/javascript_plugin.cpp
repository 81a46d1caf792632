/*
 * Defines the JavaScript dialect and registers the plugin as "javascript", detected by a
 * package.json marker.
 */
#include "quorvix/plugin_javascript/javascript_plugin.hpp"

#include <tree_sitter_grammars.h>

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

const EcmascriptDialect& javascript_dialect() {
  // Built once on first use and returned by reference, so the plugin's stored reference stays
  // valid for the program's lifetime.
  static const EcmascriptDialect dialect{
      {"js", "jsx", "mjs", "cjs"},
      {"js", "jsx", "mjs", "cjs"},
      [](const fs::path&) { return tree_sitter_javascript(); },
  };
  return dialect;
}

JavascriptPlugin::JavascriptPlugin() : EcmascriptPlugin("javascript", "package.json", javascript_dialect()) {}

}  // namespace quorvix::plugin_javascript
