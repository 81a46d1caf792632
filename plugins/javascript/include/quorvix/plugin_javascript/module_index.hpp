#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_api/file_index.hpp"

namespace quorvix::plugin_javascript {

// Module key → file: the key names a source file regardless of its extension.
using FileIndex = plugin_api::FileIndex;

// The path relative to `root`, components joined by "/", with a final ECMAScript
// extension removed and a final "index" dropped; none outside the root and for the
// root itself. An index file directly under the root has the empty key.
std::optional<std::string> relative_key(const std::filesystem::path& root, const std::filesystem::path& path);

// A later file with the same key replaces the earlier one.
FileIndex build_file_index(const std::filesystem::path& root, const std::vector<std::filesystem::path>& files);

}  // namespace quorvix::plugin_javascript
