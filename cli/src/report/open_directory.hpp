#pragma once

#include <filesystem>

#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::cli {

// Opens the directory at the absolute path `directory`, which has no links left in it, level by
// level from the root without following any link, creating missing levels. So the directory
// opened is the one that was judged: a level that has become a link since fails the opening.
// Throws the operating system's error.
plugin_api::UniqueFd open_resolved_directory(const std::filesystem::path& directory);

}  // namespace quorvix::cli
