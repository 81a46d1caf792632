#include "quorvix/plugin_api/checkout.hpp"

#include <sys/stat.h>

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

enum class GitEntry { none, directory, file };

GitEntry git_entry(const fs::path& directory) {
  struct stat info {};
  if (::lstat((directory / ".git").c_str(), &info) != 0) return GitEntry::none;
  if (S_ISDIR(info.st_mode)) return GitEntry::directory;
  return S_ISREG(info.st_mode) ? GitEntry::file : GitEntry::none;
}

}  // namespace

std::optional<fs::path> repository_checkout_of(const fs::path& tree) {
  std::optional<fs::path> nearest_file;
  for (fs::path directory = tree;; directory = directory.parent_path()) {
    const GitEntry entry = git_entry(directory);
    if (entry == GitEntry::directory) return directory;
    if (entry == GitEntry::file && !nearest_file) nearest_file = directory;
    if (directory == directory.root_path() || !directory.has_relative_path()) return nearest_file;
  }
}

fs::path checkout_of(const fs::path& tree) { return repository_checkout_of(tree).value_or(tree); }

}  // namespace quorvix::plugin_api
