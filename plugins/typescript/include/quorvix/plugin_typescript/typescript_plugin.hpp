#pragma once

#include "quorvix/plugin_javascript/ecmascript_plugin.hpp"

namespace quorvix::plugin_typescript {

// The TypeScript dialect: .ts, .tsx, .mts and .cts files; .tsx parsed with the TSX
// grammar, the rest with the TypeScript grammar; imports may name .js or .jsx files.
const plugin_javascript::EcmascriptDialect& typescript_dialect();

class TypescriptPlugin final : public plugin_javascript::EcmascriptPlugin {
 public:
  TypescriptPlugin();
};

}  // namespace quorvix::plugin_typescript
