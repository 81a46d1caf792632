#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_javascript/source_files.hpp"

namespace quorvix::plugin_javascript {

// "." components removed and ".." folded into the component before it, without
// asking the file system; ".." at the file-system root stays there.
std::filesystem::path normalize_lexically(const std::filesystem::path& path);

// The project file that a "./", "../" or "@/" specifier names, trying each of
// `extensions` and then an index file with each of them.
std::optional<std::filesystem::path> resolve_import(std::string_view specifier, const std::filesystem::path& importer,
                                                    const std::filesystem::path& root,
                                                    const std::filesystem::path& source_root, const FileIndex& index,
                                                    const ExtensionList& extensions);

// The outside package a bare specifier names: its first segment, or the first two
// for a scoped name ("@scope/name").
std::optional<std::string> external_package(std::string_view specifier);

}  // namespace quorvix::plugin_javascript
