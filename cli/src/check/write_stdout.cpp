#include "quorvix/cli/write_stdout.hpp"

#include <unistd.h>

#include <cerrno>

#include "read_file.hpp"

namespace quorvix::cli {

void write_stdout(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int code = written < 0 ? errno : EIO;
      throw os_error(code).context("writing to standard output");
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace quorvix::cli
