#pragma once

#include <filesystem>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_python {

// The "files" graph of a Python tree: a node per module file, a node per outside package
// and a "uses" edge per import that names a project module or a package. Throws
// plugin_api::Error when a module file cannot be read or parsed.
plugin_api::Graph analyze_python(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options);

}  // namespace quorvix::plugin_python
