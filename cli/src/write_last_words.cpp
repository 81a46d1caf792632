/*
 * Keeps writing until the text is done, retrying only on EINTR; the first failed or zero-byte
 * write just stops it with nothing returned.
 */
#include "write_last_words.hpp"

#include <unistd.h>

#include <cerrno>

namespace quorvix::cli {

void write_last_words(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace quorvix::cli
