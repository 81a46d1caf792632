#pragma once

#include <filesystem>

namespace quorvix::cli {

// Where an output path leads from the working directory, followed as the system follows it: each
// link and `..` in turn, and what does not exist yet taken as written. A link that lies inside
// `tree` (a path with its links resolved) and leads out of it is not followed: plugin_api::Error
// names it and its text, since whoever wrote the tree may have put it there. Throws the
// operating system's error for a chain of links too long to follow.
std::filesystem::path follow_output_path(const std::filesystem::path& path, const std::filesystem::path& tree);

}  // namespace quorvix::cli
