#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::plugin_javascript {

// Extensions are written without their dot ("js", "tsx") and compared byte for byte.
using ExtensionList = std::vector<std::string>;

// root/src when that is a directory (links followed) inside the root, else the root itself.
std::filesystem::path find_source_root(const std::filesystem::path& root);

bool ecmascript_is_test_path(std::string_view path);

// The accepted regular files below `directory`, depth first in the order the file
// system lists them; links are not followed and unreadable entries are passed over.
std::vector<std::filesystem::path> collect_files(const std::filesystem::path& directory,
                                                 const ExtensionList& extensions, bool skip_tests);

}  // namespace quorvix::plugin_javascript
