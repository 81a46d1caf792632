#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/file_index.hpp"

namespace quorvix::plugin_python {

// Dotted module name → the file that holds it.
using ModuleIndex = plugin_api::FileIndex;

// The dotted name of a ".py" file below `root`: pkg/util.py is pkg.util, and an
// __init__.py carries its package's name. None for a file outside the root, for a name
// without ".py" and for an __init__.py directly under the root.
std::optional<std::string> python_module_name(const std::filesystem::path& root, const std::filesystem::path& file);

// Every file with a module name; a later file with the same name replaces the earlier one.
ModuleIndex build_module_index(const std::filesystem::path& root, const std::vector<std::filesystem::path>& files);

// "private" for a last name part like __name (not __name__), "restricted" for one that
// begins with "_", "public" otherwise.
std::string module_visibility(std::string_view module_name);

// The module an import names, leading dots resolved against the package of the importing
// module (the module itself when the importer is an __init__.py); each dot after the
// first climbs one package, and climbing past the top leaves the top level.
std::string absolute_module(std::string_view imported, std::string_view importer, bool importer_is_package);

// The module names an import may refer to, in lookup order: each imported name inside the
// module, then the module itself.
std::vector<std::string> import_candidates(const std::string& module, const std::vector<std::string>& names);

}  // namespace quorvix::plugin_python
