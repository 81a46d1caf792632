/*
 * Loops write(2) until the whole text is out, retrying on EINTR. A zero-byte write becomes EIO,
 * which keeps the loop from spinning forever.
 */
#include "write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace quorvix::cli {

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void write_last_words(int fd, std::string_view text) { write_all(fd, text); }

}  // namespace quorvix::cli
