#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::cli {

// What a repository's index holds, by path relative to the repository's root: what a checkout of
// it brings. Nothing else in its work tree came from its commits.
class TrackedPaths {
 public:
  // A repository git cannot read: every path counts as tracked, so that all of it is held.
  static TrackedPaths unreadable();
  // The index's entries, as git lists them ("src/a.js", "vendor/lib" for a submodule).
  explicit TrackedPaths(std::vector<std::string> entries);

  // Whether `relative` is an entry or lies inside one: a submodule's files, or whatever lies
  // past a tracked link, came with the commit that pinned it.
  bool tracks(const std::filesystem::path& relative) const;

  // Whether `relative` is the root, is tracked, or holds a tracked entry: a directory the
  // checkout made.
  bool holds(const std::filesystem::path& relative) const;

  // False for a repository git cannot read.
  bool readable() const { return !unreadable_; }

 private:
  TrackedPaths() = default;

  // tracks() of a path in the index's spelling.
  bool tracks_spelled(std::string_view path) const;

  bool unreadable_ = false;
  std::vector<std::string> entries_;  // sorted by bytes
};

// What git tracks in the repository rooted at `root`, asked of git once per repository and run;
// everything where git cannot say (no git, a repository it refuses, an index it cannot read).
// Nothing the repository configures runs.
std::shared_ptr<const TrackedPaths> tracked_paths_of(const std::filesystem::path& root);

}  // namespace quorvix::cli
