/*
 * Lists the caller's own directories and uses them to decide which repository checkout a pull
 * request controls. pull_request_checkout_of asks for the nearest repository over a place; when
 * its root is an own directory it is kept only if git tracks something at or under the place, and
 * otherwise that root is skipped and the search repeated.
 */
#include "checkouts/own_directories.hpp"

#include <algorithm>
#include <cstdlib>

#include "checkouts/tracked_paths.hpp"
#include "quorvix/plugin_api/checkout.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;

namespace {

fs::path without_trailing_separator(fs::path path) {
  // Drops a trailing separator so /home/u/ compares equal to /home/u; `/` has no relative path and
  // is kept.
  return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

}  // namespace

std::vector<fs::path> own_directories() {
  std::vector<fs::path> own{"/"};
  const char* home = std::getenv("HOME");
  // Without a HOME that is set and absolute, only `/` is own.
  if (home == nullptr || !fs::path(home).is_absolute()) return own;
  std::error_code error;
  const fs::path real = fs::canonical(home, error);
  if (error || !fs::is_directory(real, error)) return own;
  // Both HOME as spelled and its resolved path are kept, so a HOME reached through a link matches
  // either way.
  own.push_back(without_trailing_separator(fs::path(home).lexically_normal()));
  own.push_back(real);
  return own;
}

bool is_own_directory(const fs::path& directory) {
  const std::vector<fs::path> own = own_directories();
  return std::find(own.begin(), own.end(), without_trailing_separator(directory.lexically_normal())) != own.end();
}

std::optional<Checkout> pull_request_checkout_of(const fs::path& place) {
  // Repositories rooted at an own directory that track nothing at `place`.
  std::vector<fs::path> untracking;
  for (;;) {
    std::optional<fs::path> root = plugin_api::repository_checkout_of(place, untracking);
    if (!root) return std::nullopt;
    if (!is_own_directory(*root)) return Checkout{std::move(*root)};
    std::shared_ptr<const TrackedPaths> tracked = tracked_paths_of(*root);
    // Kept with its tracked list only when the place is tracked or leads to tracked entries;
    // otherwise the next search passes over this root.
    if (tracked->holds(place.lexically_relative(*root))) return Checkout{std::move(*root), std::move(tracked)};
    untracking.push_back(std::move(*root));
  }
}

}  // namespace quorvix::cli
