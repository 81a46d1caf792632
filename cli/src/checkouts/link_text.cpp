/*
 * Reads a link's text with readlink into a 4096-byte buffer; an error, or text that fills the
 * buffer and may be cut short, gives none.
 */
#include "checkouts/link_text.hpp"

#include <unistd.h>

namespace quorvix::cli {

std::optional<std::string> link_text(const std::filesystem::path& path) {
  std::string target(4096, '\0');
  ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

}  // namespace quorvix::cli
