#pragma once

#include <string>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_javascript {

// The level description shared by the JavaScript and TypeScript plugins.
plugin_api::Level ecmascript_level(std::string name);

}  // namespace quorvix::plugin_javascript
