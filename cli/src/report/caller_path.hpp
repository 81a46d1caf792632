#pragma once

#include <filesystem>
#include <optional>

namespace quorvix::cli {

// Where a path the caller chose leads.
struct CallerPath {
  // The open descriptor of this process that the path names (/dev/stdout, /dev/fd/N,
  // /proc/self/fd/N, or a link to one of them): it is written as it is, never replaced.
  std::optional<int> descriptor;
  // Otherwise the file at the end of the path's links, to be replaced where it stands; the links
  // stay as they are.
  std::filesystem::path file;
};

// Follows the links of the path's last component one by one. Throws plugin_api::Error for a
// chain of links too long to follow.
CallerPath follow_caller_path(const std::filesystem::path& path);

}  // namespace quorvix::cli
