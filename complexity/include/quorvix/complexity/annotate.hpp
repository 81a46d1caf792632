#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/node.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::complexity {

// Measures every file node that names a readable source file of a supported language and writes
// its metrics onto it. The file is opened by its real path in `paths`, or by its id when it has
// none there. Files that cannot be read, have no supported extension or open no space are skipped
// silently. Returns the number of nodes annotated.
std::size_t annotate(std::vector<plugin_api::Node>& nodes, const plugin_api::FilePaths& paths);

// Stores one metric through the numeric rule; a value that comes out zero removes the key.
void set_metric(plugin_api::AttrMap& attributes, const std::string& key, double value);

}  // namespace quorvix::complexity
