#include "report/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/unique_fd.hpp"
#include "report/remove_on_signal.hpp"
#include "write_all.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::UniqueFd;

constexpr unsigned kLastAttempt = 1000;

// Beside the destination, so the final rename stays on one file system.
std::string temporary_name(unsigned attempt) { return fmt::format(".quorvix-{}-{}.tmp", ::getpid(), attempt); }

// Closes the descriptor: its error number (a write the file system could only report now), else 0.
int close_checked(UniqueFd& fd) {
  return ::close(fd.release()) == 0 ? 0 : errno;
}

// Writes what `make` makes to the descriptor: 0, or the error number of the first failed write,
// after which the rest is passed over.
int write_made(int fd, const TextMaker& make) {
  int code = 0;
  make([&](std::string_view piece) {
    if (code == 0) code = write_all(fd, piece);
  });
  return code;
}

// The permission bits of the file being replaced, which the new one keeps as the shell's `>`
// keeps them; none for a new file, which gets the usual ones the file-creation mask reduces.
using KeptMode = std::optional<mode_t>;

// Refuses, as the shell's `>` would, a file the user may not write.
KeptMode mode_of_replaced(int directory, const std::string& name, const struct stat& info) {
  if (::faccessat(directory, name.c_str(), W_OK, AT_EACCESS) != 0) throw plugin_api::os_error(errno);
  return info.st_mode & 0777;
}

// Given before any text is written, so a private file's text is never readable in its stead.
int keep_mode(int fd, KeptMode mode) { return mode && ::fchmod(fd, *mode) != 0 ? errno : 0; }

void write_in_place(int directory, const std::string& name, const TextMaker& make) {
  UniqueFd fd(::openat(directory, name.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) throw plugin_api::os_error(errno);
  int code = write_made(fd.get(), make);
  int closed = close_checked(fd);
  if (code == 0) code = closed;
  if (code != 0) throw plugin_api::os_error(code);
}

// Puts the named temporary file in the destination's place, or removes it and throws.
void rename_into_place(int directory, const std::string& temporary, const std::string& name, int code) {
  if (code == 0 && ::renameat(directory, temporary.c_str(), directory, name.c_str()) == 0) return;
  if (code == 0) code = errno;
  ::unlinkat(directory, temporary.c_str(), 0);
  throw plugin_api::os_error(code);
}

void replace_through_named_file(int directory, const std::string& name, const TextMaker& make,
                                KeptMode mode) {
  RemoveOnSignal cleanup;
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = temporary_name(attempt);
    cleanup.watch(directory, temporary);
    UniqueFd fd(::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0 && errno == EEXIST && attempt < kLastAttempt) continue;
    if (fd.get() < 0) throw plugin_api::os_error(errno);
    int code = keep_mode(fd.get(), mode);
    try {
      if (code == 0) code = write_made(fd.get(), make);
    } catch (...) {
      ::unlinkat(directory, temporary.c_str(), 0);
      throw;
    }
    int closed = close_checked(fd);
    return rename_into_place(directory, temporary, name, code != 0 ? code : closed);
  }
}

// The file gets a name only once it is complete: a temporary one, since a link cannot replace
// the destination, and then the destination's by renaming. False when the file system (or a
// system without /proc) cannot do it; nothing is left behind then.
bool replace_through_unnamed_file(int directory, const std::string& name, const TextMaker& make,
                                  KeptMode mode) {
  UniqueFd fd(::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return false;
  if (fd.get() < 0) throw plugin_api::os_error(errno);
  // Asked before the text is made, which can be made only once.
  std::string self = fmt::format("/proc/self/fd/{}", fd.get());
  if (::access(self.c_str(), F_OK) != 0) return false;
  if (int code = keep_mode(fd.get(), mode)) throw plugin_api::os_error(code);
  if (int code = write_made(fd.get(), make)) throw plugin_api::os_error(code);

  RemoveOnSignal cleanup;
  for (unsigned attempt = 0;; ++attempt) {
    std::string temporary = temporary_name(attempt);
    cleanup.watch(directory, temporary);
    if (::linkat(AT_FDCWD, self.c_str(), directory, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST && attempt < kLastAttempt) continue;
      throw plugin_api::os_error(errno);
    }
    rename_into_place(directory, temporary, name, close_checked(fd));
    return true;
  }
}

}  // namespace

void write_to_descriptor(int fd, const TextMaker& make) {
  if (int code = write_made(fd, make)) throw plugin_api::os_error(code);
}

void replace_file(int directory, const std::string& name, const TextMaker& make, TemporaryFile temporary) {
  struct stat info {};
  KeptMode mode;
  if (::fstatat(directory, name.c_str(), &info, 0) == 0) {
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return write_in_place(directory, name, make);
    if (S_ISREG(info.st_mode)) mode = mode_of_replaced(directory, name, info);
  }
  if (temporary == TemporaryFile::unnamed_where_possible && replace_through_unnamed_file(directory, name, make, mode)) {
    return;
  }
  replace_through_named_file(directory, name, make, mode);
}

}  // namespace quorvix::cli
