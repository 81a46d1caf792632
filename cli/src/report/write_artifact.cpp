#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "quorvix/cli/report.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/cli/write_stdout.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "report/remove_on_signal.hpp"
#include "write_all.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;

// Writes all of `text` and closes `fd`: the error number of the first failure, else 0.
int write_and_close(int fd, std::string_view text) {
  int code = write_all(fd, text);
  if (::close(fd) != 0 && code == 0) code = errno;
  return code;
}

// A new file beside the destination, so the final rename stays on one file system.
int create_temporary(const fs::path& directory, fs::path& created, RemoveOnSignal& cleanup) {
  for (unsigned attempt = 0;; ++attempt) {
    created = directory / fmt::format(".quorvix-{}-{}.tmp", ::getpid(), attempt);
    cleanup.watch(created);
    int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt == 1000) return fd;
  }
}

// A device or a pipe (say /dev/null) is written in place: renaming over it would put a plain file
// where the device was.
bool is_special_file(const fs::path& destination) {
  struct stat info {};
  return ::stat(destination.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

void write_in_place(const fs::path& destination, std::string_view text) {
  int fd = ::open(destination.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw plugin_api::os_error(errno);
  if (int code = write_and_close(fd, text)) throw plugin_api::os_error(code);
}

// The text goes to a temporary file that replaces the destination only once complete, so a
// failure leaves the old file (or no file) in place. Throws the operating system's error.
void replace_file(const fs::path& destination, std::string_view text) {
  if (is_special_file(destination)) return write_in_place(destination, text);
  fs::path directory = destination.parent_path();
  fs::path temporary;
  RemoveOnSignal cleanup;
  int fd = create_temporary(directory.empty() ? fs::path(".") : directory, temporary, cleanup);
  if (fd < 0) throw plugin_api::os_error(errno);
  int code = write_and_close(fd, text);
  if (code == 0 && std::rename(temporary.c_str(), destination.c_str()) == 0) return;
  if (code == 0) code = errno;
  ::unlink(temporary.c_str());
  throw plugin_api::os_error(code);
}

}  // namespace

void write_artifact(const std::string& destination, std::string_view text, std::string_view kind) {
  std::string shown = plugin_api::text::to_valid_utf8(destination);
  if (is_standard_output(destination)) {
    plugin_api::with_context(fmt::format("writing {} to {}", kind, shown), [&] { write_stdout(text); });
    return;
  }
  fs::path path(destination);
  fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) {
      throw plugin_api::os_error(error.value()).context(fmt::format("creating directory {}", plugin_api::text::path_text(parent)));
    }
  }
  plugin_api::with_context(fmt::format("writing {} to {}", kind, shown), [&] { replace_file(path, text); });
  plugin_api::log::line(fmt::format("{}-report={}", kind, shown));
}

}  // namespace quorvix::cli
