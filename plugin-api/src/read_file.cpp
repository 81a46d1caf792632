#include "quorvix/plugin_api/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::plugin_api {

Error os_error(int code) {
  return Error(fmt::format("{} (os error {})", std::strerror(code), code));
}

std::string read_file_bytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw os_error(errno);
  std::string content;
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      throw os_error(code);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

std::string read_utf8_file(const std::filesystem::path& path) {
  std::string content = read_file_bytes(path);
  if (!text::is_valid_utf8(content)) throw Error("stream did not contain valid UTF-8");
  return content;
}

}  // namespace quorvix::plugin_api
