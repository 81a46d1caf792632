#include "quorvix/plugin_rust/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include <fmt/format.h>

#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

plugin_api::UniqueFd open_directory(const fs::path& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // cargo writes in a directory that may be searched but not listed as well; such a directory
  // takes no lock, but its lock file can still be looked for and removed.
  if (fd < 0 && errno == EACCES) fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw plugin_api::Error(fmt::format("cargo is not run, because the workspace root {} cannot be opened: {}",
                                        plugin_api::text::path_text(directory), plugin_api::os_error(errno).what()));
  }
  return plugin_api::UniqueFd(fd);
}

// Takes the advisory lock `operation` on the open directory, waiting for other runs as long as
// they hold it. Where the file system keeps no such locks (NFS without a lock manager, a directory
// opened only as a path), the run goes on without, as cargo's own runs do there.
void take_turn(int directory, int operation, const fs::path& lock_file) {
  if (::flock(directory, operation | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
  plugin_api::log::line(fmt::format("waiting for another quorvix run on the cargo workspace at {}",
                                    plugin_api::text::path_text(lock_file.parent_path())));
  while (::flock(directory, operation) != 0 && errno == EINTR) {
  }
}

// A file that cannot be looked at counts as there, so it is never removed.
bool is_present(int directory, const std::string& name) {
  struct stat info {};
  return ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

}  // namespace

LockFileKeeper::LockFileKeeper(fs::path lock_file)
    : lock_file_(std::move(lock_file)), directory_(open_directory(lock_file_.parent_path())) {
  const std::string name = lock_file_.filename().string();
  take_turn(directory_.get(), LOCK_SH, lock_file_);
  existed_ = is_present(directory_.get(), name);
  if (!existed_) {
    // Changing the lock's kind lets it go first, so the file is looked for again: another run that
    // wrote one in between has removed it, and one that the user's own cargo made meanwhile is the
    // user's.
    take_turn(directory_.get(), LOCK_EX, lock_file_);
    existed_ = is_present(directory_.get(), name);
  }
  if (!existed_) removal_.emplace(directory_.get(), name);
}

LockFileKeeper::~LockFileKeeper() {
  if (!existed_) ::unlinkat(directory_.get(), lock_file_.filename().c_str(), 0);
}

std::vector<std::string> LockFileKeeper::cargo_args() const {
  if (existed_) return {"--locked"};
  return {};
}

bool LockFileKeeper::refused_update(const plugin_api::Error& cargo_error) const {
  return existed_ && std::string_view(cargo_error.what()).find("--locked was passed") != std::string_view::npos;
}

}  // namespace quorvix::plugin_rust
