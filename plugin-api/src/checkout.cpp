#include "quorvix/plugin_api/checkout.hpp"

#include <sys/stat.h>

#include <string>

#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

enum class GitEntry { none, directory, file };

// Links followed: git itself takes a `.git` that links to the repository.
GitEntry git_entry(const fs::path& directory) {
  struct stat info {};
  if (::stat((directory / ".git").c_str(), &info) != 0) return GitEntry::none;
  if (S_ISDIR(info.st_mode)) return GitEntry::directory;
  return S_ISREG(info.st_mode) ? GitEntry::file : GitEntry::none;
}

// The directory whose `.git` holds the git directory that the `.git` file of `directory` names
// ("gitdir: ../.git/modules/lib"): a submodule's superproject, or the main checkout of a worktree.
std::optional<fs::path> repository_of_git_file(const fs::path& directory) {
  constexpr std::string_view kPrefix = "gitdir: ";
  const std::string text = read_file_if_regular(directory / ".git", 4096).value_or("");
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const std::string named = text.substr(kPrefix.size(), text.find_first_of("\r\n") - kPrefix.size());
  const fs::path git_directory = (directory / named).lexically_normal();
  std::optional<fs::path> repository;
  fs::path walked;
  for (const fs::path& part : git_directory) {
    if (part == ".git") repository = walked;
    walked /= part;
  }
  return repository;
}

}  // namespace

std::optional<fs::path> repository_checkout_of(const fs::path& tree) {
  // A submodule, or a worktree within its own repository, belongs to the repository above it
  // whose `.git` holds its git directory; any other `.git` file marks a checkout of its own.
  std::optional<fs::path> git_file;
  for (fs::path directory = tree;; directory = directory.parent_path()) {
    const GitEntry entry = git_entry(directory);
    if (entry == GitEntry::directory) return directory;
    if (entry == GitEntry::file && !git_file) {
      const std::optional<fs::path> repository = repository_of_git_file(directory);
      if (!repository || *repository == directory || !lies_under(directory, *repository)) return directory;
      git_file = directory;
    }
    if (directory == directory.root_path() || !directory.has_relative_path()) return git_file;
  }
}

fs::path checkout_of(const fs::path& tree) { return repository_checkout_of(tree).value_or(tree); }

}  // namespace quorvix::plugin_api
