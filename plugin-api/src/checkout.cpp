#include "quorvix/plugin_api/checkout.hpp"

#include <sys/stat.h>
#include <unistd.h>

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

bool is_searchable_directory(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// git's own HEAD test: a link into refs/, or a file holding "ref: refs/..." or an object id.
bool is_head(const fs::path& head) {
  std::error_code error;
  if (fs::is_symlink(head, error)) return fs::read_symlink(head, error).string().starts_with("refs/");
  std::string text = read_file_if_regular(head, 4096).value_or("");
  if (text.starts_with("ref:")) {
    const std::size_t name = text.find_first_not_of(" \t", 4);
    return name != std::string::npos && text.compare(name, 5, "refs/") == 0;
  }
  const std::size_t digits = std::min(text.find_first_not_of("0123456789abcdef"), text.size());
  return (digits == 40 || digits == 64) && (digits == text.size() || text[digits] == '\n' || text[digits] == '\r');
}

// Whether git would take `path` as a repository: a HEAD, and the objects and refs of the common
// directory (a worktree's names it in `commondir`). An archive can carry any `.git`, an empty
// directory or a link to `/` among them, and git takes none of those: such a `.git` marks nothing,
// or it would shrink the checkout to the directory that holds it.
bool is_git_repository(const fs::path& path) {
  if (!is_head(path / "HEAD")) return false;
  fs::path common = path;
  if (auto named = read_file_if_regular(path / "commondir", 4096)) {
    named->erase(std::min(named->find_first_of("\r\n"), named->size()));
    common = path / *named;
  }
  return is_searchable_directory(common / "objects") && is_searchable_directory(common / "refs");
}

std::optional<GitDirectory> git_directory_of(const fs::path& directory) {
  const fs::path git = directory / ".git";
  struct stat info {};
  if (::stat(git.c_str(), &info) != 0) return std::nullopt;
  std::error_code error;
  std::optional<GitDirectory> found;
  if (S_ISDIR(info.st_mode)) {
    found = GitDirectory{fs::weakly_canonical(git, error), true};
  } else {
    constexpr std::string_view kPrefix = "gitdir: ";
    const std::string text = S_ISREG(info.st_mode) ? read_file_if_regular(git, 4096).value_or("") : "";
    if (!text.starts_with(kPrefix)) return std::nullopt;
    const std::string named = text.substr(kPrefix.size(), text.find_first_of("\r\n") - kPrefix.size());
    found = GitDirectory{fs::weakly_canonical(directory / named, error), false};
  }
  if (error || !is_git_repository(found->path)) return std::nullopt;
  return found;
}

bool is_root(const fs::path& directory) { return directory == directory.root_path() || !directory.has_relative_path(); }

}  // namespace

std::optional<fs::path> repository_checkout_of(const fs::path& tree, std::span<const fs::path> passed_over) {
  std::optional<fs::path> checkout;
  fs::path checkout_git;
  for (fs::path directory = tree;; directory = directory.parent_path()) {
    const bool skipped = std::find(passed_over.begin(), passed_over.end(), directory) != passed_over.end();
    if (const auto git = skipped ? std::nullopt : git_directory_of(directory)) {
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

fs::path checkout_of(const fs::path& tree, std::span<const fs::path> passed_over) {
  return repository_checkout_of(tree, passed_over).value_or(tree);
}

bool has_git_component(const fs::path& path) {
  return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".git"; });
}

}  // namespace quorvix::plugin_api
