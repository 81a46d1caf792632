/*
 * Recognises /proc/<own pid>/fd/<n> by comparing the parent path exactly and parsing the whole
 * file name as a non-negative integer; any other place, or a name with extra characters, gives
 * none.
 */
#include "checkouts/own_descriptor.hpp"

#include <unistd.h>

#include <charconv>
#include <string>

#include <fmt/format.h>

namespace quorvix::cli {

std::optional<int> own_descriptor(const std::filesystem::path& place) {
  if (place.parent_path() != std::filesystem::path(fmt::format("/proc/{}/fd", ::getpid()))) return std::nullopt;
  const std::string name = place.filename();
  int descriptor = -1;
  auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  if (name.empty() || failure != std::errc() || end != name.data() + name.size() || descriptor < 0) {
    return std::nullopt;
  }
  return descriptor;
}

}  // namespace quorvix::cli
