#include "quorvix/plugin_api/checkout.hpp"

#include <sys/stat.h>

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

bool holds_git(const fs::path& directory) {
  struct stat info {};
  if (::lstat((directory / ".git").c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) || S_ISREG(info.st_mode);
}

}  // namespace

std::optional<fs::path> repository_checkout_of(const fs::path& tree) {
  for (fs::path directory = tree;; directory = directory.parent_path()) {
    if (holds_git(directory)) return directory;
    if (directory == directory.root_path() || !directory.has_relative_path()) return std::nullopt;
  }
}

fs::path checkout_of(const fs::path& tree) { return repository_checkout_of(tree).value_or(tree); }

}  // namespace quorvix::plugin_api
