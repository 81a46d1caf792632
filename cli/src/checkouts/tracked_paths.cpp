/*
 * Reads a repository's index once with `git ls-files -z`, keeps the names sorted and answers
 * tracks() and holds() by binary search over them. tracked_paths_of caches one shared result per
 * resolved root for the whole process under a mutex. A failed git run yields an unreadable list in
 * which every path counts as tracked.
 */
#include "checkouts/tracked_paths.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "git/git_info.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_at_nul(std::string_view list) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    // find gives npos for the last name, clamped here to the end; an empty part between two NULs
    // is skipped.
    const std::size_t end = std::min(list.find('\0'), list.size());
    if (end > 0) parts.emplace_back(list.substr(0, end));
    // Skips the NUL as well, never past the end.
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return parts;
}

// A path at or below the root in the index's spelling ("" for the root itself); none for one that
// leaves it.
std::optional<std::string> index_spelling(const fs::path& relative) {
  std::string text = relative.lexically_normal().generic_string();
  while (text.ends_with('/')) text.pop_back();
  // The root itself normalises to `.`, spelled here as the empty string.
  if (text == ".") text.clear();
  // e.g. `..` or `../x` leaves the root; an absolute path was never relative to it.
  if (text == ".." || text.starts_with("../") || relative.is_absolute()) return std::nullopt;
  return text;
}

std::shared_ptr<const TrackedPaths> ask_git(const fs::path& root) {
  // `-z`: names as they are, however git would quote them.
  const plugin_api::CommandOutcome outcome = run_git("git ls-files", {"ls-files", "-z"}, root);
  if (!outcome.succeeded()) return std::make_shared<const TrackedPaths>(TrackedPaths::unreadable());
  return std::make_shared<const TrackedPaths>(TrackedPaths(split_at_nul(outcome.out)));
}

}  // namespace

TrackedPaths TrackedPaths::unreadable() {
  TrackedPaths paths;
  paths.unreadable_ = true;
  return paths;
}

TrackedPaths::TrackedPaths(std::vector<std::string> entries) : entries_(std::move(entries)) {
  // Sorted by bytes so binary_search and lower_bound below work in std::string order.
  std::sort(entries_.begin(), entries_.end());
}

bool TrackedPaths::tracks(const fs::path& relative) const {
  if (unreadable_) return true;
  const std::optional<std::string> path = index_spelling(relative);
  return path && tracks_spelled(*path);
}

bool TrackedPaths::tracks_spelled(std::string_view path) const {
  // The root is never an entry itself.
  if (path.empty()) return false;
  // The path itself, then each directory it lies in.
  for (std::string_view prefix = path;;) {
    if (std::binary_search(entries_.begin(), entries_.end(), prefix)) return true;
    // e.g. a/b/c checks a/b/c, then a/b, then a, so a submodule entry a/b covers everything below
    // it.
    const std::size_t slash = prefix.rfind('/');
    if (slash == std::string_view::npos) return false;
    prefix = prefix.substr(0, slash);
  }
}

bool TrackedPaths::holds(const fs::path& relative) const {
  if (unreadable_) return true;
  const std::optional<std::string> path = index_spelling(relative);
  if (!path) return false;
  if (path->empty() || tracks_spelled(*path)) return true;
  // Some name must start with the directory plus a slash; the slash keeps `src` from matching
  // `srcx/a`, and lower_bound lands on the first such name if any exists.
  const std::string directory = *path + "/";
  auto next = std::lower_bound(entries_.begin(), entries_.end(), directory);
  return next != entries_.end() && next->starts_with(directory);
}

std::shared_ptr<const TrackedPaths> tracked_paths_of(const fs::path& root) {
  static std::mutex guard;
  static std::map<fs::path, std::shared_ptr<const TrackedPaths>> asked;
  std::error_code error;
  fs::path real = fs::canonical(root, error);
  // A root that cannot be resolved is cached under its own spelling.
  if (error) real = root;
  std::lock_guard lock(guard);
  auto [found, added] = asked.try_emplace(real);
  // git runs while the lock is held, so concurrent callers asking about a new root wait instead of
  // running it twice.
  if (added) found->second = ask_git(real);
  return found->second;
}

}  // namespace quorvix::cli
