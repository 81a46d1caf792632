#include "report/caller_path.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include <fmt/format.h>

#include "quorvix/plugin_api/read_file.hpp"
#include "report/link_text.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;

// The descriptor an entry of this process's descriptor directory stands for, however the path
// reaches that directory (/dev/fd, /proc/self/fd, a link of the caller's).
std::optional<int> own_descriptor(const fs::path& path) {
  const std::string name = path.filename();
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::error_code error;
  fs::path directory = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
  if (error || directory != fs::path(fmt::format("/proc/{}/fd", ::getpid()))) return std::nullopt;
  int descriptor = -1;
  auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  if (failure != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return descriptor;
}

}  // namespace

CallerPath follow_caller_path(const fs::path& path) {
  fs::path current = path;
  for (int links = 0;; ++links) {
    if (auto descriptor = own_descriptor(current)) return {descriptor, {}};
    std::optional<std::string> target = link_text(current);
    if (!target) return {std::nullopt, current};
    if (links == kMostLinks) throw plugin_api::os_error(ELOOP);
    fs::path next(*target);
    // A relative link leads from its own directory, with ".." taken as the system takes it.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
}

}  // namespace quorvix::cli
