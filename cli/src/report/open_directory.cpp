/*
 * Walks an absolute path down from the root, opening each level with O_PATH and O_NOFOLLOW and
 * making a missing level with mkdirat before opening it again.
 */
#include "report/open_directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::cli {

using plugin_api::UniqueFd;

UniqueFd open_resolved_directory(const std::filesystem::path& directory) {
  UniqueFd level(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (level.get() < 0) throw plugin_api::os_error(errno);
  for (const std::filesystem::path& part : directory.relative_path()) {
    if (part.empty()) continue;
    for (bool made = false;; made = true) {
      UniqueFd next(::openat(level.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.get() >= 0) {
        level = std::move(next);
        break;
      }
      // After one mkdirat the second open must succeed; EEXIST there means another process made
      // the level, which the retry opens.
      if (errno != ENOENT || made) throw plugin_api::os_error(errno);
      if (::mkdirat(level.get(), part.c_str(), 0777) != 0 && errno != EEXIST) throw plugin_api::os_error(errno);
    }
  }
  return level;
}

}  // namespace quorvix::cli
