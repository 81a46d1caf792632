#include "quorvix/plugin_api/source_tree.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

// Whether the entry itself, a link not followed, has `type`. The listing tells most file systems'
// types, so a walk need not ask for every entry's status.
bool has_own_type(const fs::directory_entry& entry, fs::file_type type) {
  std::error_code error;
  if (entry.is_symlink(error) || error) return false;
  const bool matches = type == fs::file_type::directory ? entry.is_directory(error) : entry.is_regular_file(error);
  return matches && !error;
}

constexpr std::size_t kUnreadableShown = 3;

void warn_unreadable(const std::vector<fs::path>& unreadable) {
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < std::min(unreadable.size(), kUnreadableShown); ++i) {
    shown.push_back(text::path_text(unreadable[i]));
  }
  std::string message =
      unreadable.size() == 1
          ? "warning: 1 entry could not be read and was left out of the analysis: "
          : fmt::format("warning: {} entries could not be read and were left out of the analysis: ", unreadable.size());
  message += fmt::format("{}", fmt::join(shown, ", "));
  if (unreadable.size() > shown.size()) message += fmt::format(" and {} more", unreadable.size() - shown.size());
  log::line(message);
}

}  // namespace

bool detect_with_marker(const fs::path& root, std::string_view marker) {
  std::error_code error;
  const fs::file_status status = fs::status(root / marker, error);
  return !error && fs::exists(status);
}

std::vector<fs::path> walk_files(const fs::path& directory, const std::function<bool(const fs::directory_entry&)>& keep) {
  std::vector<fs::path> files;
  // Passed-over entries are named on standard error: a gate that silently analysed less than the
  // tree holds would pass for the wrong reason.
  std::vector<fs::path> unreadable;
  // An explicit stack of open directories keeps deep trees off the call stack.
  std::vector<fs::directory_iterator> open;
  std::error_code error;
  open.emplace_back(directory, error);
  if (error) unreadable.push_back(directory);
  while (!open.empty()) {
    fs::directory_iterator& current = open.back();
    if (current == fs::directory_iterator()) {
      open.pop_back();
      continue;
    }
    const fs::directory_entry entry = *current;
    current.increment(error);
    if (error) {
      // The rest of this listing cannot be had.
      unreadable.push_back(entry.path().parent_path());
      current = fs::directory_iterator();
    }
    if (keep(entry)) {
      files.push_back(entry.path());
      continue;
    }
    if (has_own_type(entry, fs::file_type::directory)) {
      fs::directory_iterator child(entry.path(), error);
      if (error) {
        unreadable.push_back(entry.path());
      } else {
        open.push_back(std::move(child));
      }
    }
  }
  if (!unreadable.empty()) warn_unreadable(unreadable);
  return files;
}

std::vector<fs::path> collect_source_files(const fs::path& directory, const SourceFileRules& rules,
                                          bool skip_tests) {
  return walk_files(directory, [&](const fs::directory_entry& entry) {
    if (!has_own_type(entry, fs::file_type::regular)) return false;
    if (!rules.wanted(entry.path())) return false;
    const fs::path relative = entry.path().lexically_relative(directory);
    for (const fs::path& component : relative) {
      if (rules.excluded(text::path_text(component))) return false;
    }
    if (!skip_tests) return true;
    std::string path = text::path_text(relative);
    std::replace(path.begin(), path.end(), '\\', '/');
    return !rules.is_test(path);
  });
}

std::vector<std::uint64_t> file_sizes(const std::vector<fs::path>& files) {
  // One status call per file adds up on trees of many files, so every worker asks for a share,
  // in batches that keep the hand-offs few.
  constexpr std::size_t batch = 1024;
  std::vector<std::uint64_t> sizes(files.size());
  workers::run_in_order(
      (files.size() + batch - 1) / batch,
      [&](std::size_t first) {
        for (std::size_t i = first * batch; i < std::min(files.size(), (first + 1) * batch); ++i) {
          std::error_code error;
          const std::uintmax_t size = fs::file_size(files[i], error);
          sizes[i] = error ? 0 : size;
        }
      },
      [](std::size_t) {}, workers::worker_count());
  return sizes;
}

}  // namespace quorvix::plugin_api
