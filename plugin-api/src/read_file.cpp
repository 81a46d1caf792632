#include "quorvix/plugin_api/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

// "16 MiB", "1 GiB", else the exact byte count.
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  if (bytes != 0 && bytes % kGiB == 0) return fmt::format("{} GiB", bytes / kGiB);
  if (bytes != 0 && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

Error too_large(std::uint64_t max_bytes) {
  return Error(fmt::format("file is larger than the {} limit", size_text(max_bytes)));
}

// The null device cannot block or grow, and naming it is the usual way to ask for an empty file
// (`--config /dev/null`).
bool is_null_device(const struct stat& info) {
  struct stat null_info {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_info) == 0 && info.st_rdev == null_info.st_rdev;
}

// O_NONBLOCK: opening a FIFO must not wait for a writer; the type is checked on the open
// descriptor, so a file swapped after a directory walk cannot slip through.
UniqueFd open_regular_file(const std::filesystem::path& path, struct stat& info) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) throw os_error(errno);
  if (::fstat(fd.get(), &info) != 0) throw os_error(errno);
  // A directory keeps the message reading it has always given.
  if (S_ISDIR(info.st_mode)) throw os_error(EISDIR);
  if (!S_ISREG(info.st_mode) && !is_null_device(info)) throw Error("not a regular file");
  return fd;
}

}  // namespace

Error os_error(int code) {
  return Error(fmt::format("{} (os error {})", std::strerror(code), code));
}

std::string read_file_bytes(const std::filesystem::path& path, std::optional<std::uint64_t> max_bytes) {
  struct stat info {};
  UniqueFd fd = open_regular_file(path, info);
  const std::uint64_t limit = max_bytes.value_or(UINT64_MAX);
  if (static_cast<std::uint64_t>(info.st_size) > limit) throw too_large(limit);
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    // One byte past the limit is enough to know the file is too large, also
    // for files that grow while being read or report no size at all.
    const std::uint64_t room = limit - content.size();
    const std::size_t wanted = room < sizeof buffer ? static_cast<std::size_t>(room) + 1 : sizeof buffer;
    ssize_t got = ::read(fd.get(), buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > limit) throw too_large(limit);
  }
  return content;
}

std::string read_utf8_file(const std::filesystem::path& path, std::optional<std::uint64_t> max_bytes) {
  std::string content = read_file_bytes(path, max_bytes);
  if (!text::is_valid_utf8(content)) throw Error("stream did not contain valid UTF-8");
  return content;
}

std::optional<fs::path> resolve_inside(const fs::path& file, const fs::path& directory) {
  std::error_code error;
  const fs::path real_directory = fs::canonical(directory, error);
  if (error) return std::nullopt;
  fs::path real = fs::canonical(file, error);
  if (error || !lies_under(real, real_directory)) return std::nullopt;
  return real;
}

bool lies_under(const fs::path& real, const fs::path& directory) {
  const auto [directory_end, ignored] = std::mismatch(directory.begin(), directory.end(), real.begin(), real.end());
  return directory_end == directory.end();
}

std::optional<std::string> read_file_if_regular(const std::filesystem::path& path,
                                                std::optional<std::uint64_t> max_bytes) {
  try {
    return read_file_bytes(path, max_bytes);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace quorvix::plugin_api
