#pragma once

#include "quorvix/plugin_javascript/ecmascript_plugin.hpp"

namespace quorvix::plugin_javascript {

// The JavaScript dialect: .js, .jsx, .mjs and .cjs files, all parsed with the JavaScript grammar.
const EcmascriptDialect& javascript_dialect();

class JavascriptPlugin final : public EcmascriptPlugin {
 public:
  JavascriptPlugin();
};

}  // namespace quorvix::plugin_javascript
