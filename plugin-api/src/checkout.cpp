#include "quorvix/plugin_api/checkout.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

// The git directory that the `.git` of `directory` stands for, and whether it is that `.git`
// itself (git takes a link to a directory too) rather than one a worktree's or submodule's `.git`
// file names ("gitdir: ../.git/modules/lib"). Nothing where there is no `.git`, or only one that
// is neither.
struct GitDirectory {
  fs::path path;
  bool own = false;
};

std::optional<GitDirectory> git_directory_of(const fs::path& directory) {
  const fs::path git = directory / ".git";
  struct stat info {};
  if (::stat(git.c_str(), &info) != 0) return std::nullopt;
  std::error_code error;
  if (S_ISDIR(info.st_mode)) return GitDirectory{fs::weakly_canonical(git, error), true};
  constexpr std::string_view kPrefix = "gitdir: ";
  const std::string text = S_ISREG(info.st_mode) ? read_file_if_regular(git, 4096).value_or("") : "";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const std::string named = text.substr(kPrefix.size(), text.find_first_of("\r\n") - kPrefix.size());
  return GitDirectory{fs::weakly_canonical(directory / named, error), false};
}

bool is_root(const fs::path& directory) { return directory == directory.root_path() || !directory.has_relative_path(); }

}  // namespace

std::optional<fs::path> repository_checkout_of(const fs::path& tree) {
  std::optional<fs::path> checkout;
  fs::path checkout_git;
  for (fs::path directory = tree;; directory = directory.parent_path()) {
    if (const auto git = git_directory_of(directory)) {
      // A checkout whose git directory lies in the next one's above is part of it: a submodule,
      // or a worktree within its own repository. The checkout is the first that is no such part.
      if (checkout && !lies_under(checkout_git, git->path)) return checkout;
      checkout = directory;
      checkout_git = git->path;
      if (git->own) return checkout;
    }
    if (is_root(directory)) return checkout;
  }
}

fs::path checkout_of(const fs::path& tree) { return repository_checkout_of(tree).value_or(tree); }

bool has_git_component(const fs::path& path) {
  return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".git"; });
}

}  // namespace quorvix::plugin_api
