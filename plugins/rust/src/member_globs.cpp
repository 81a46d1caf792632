#include "member_globs.hpp"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

bool is_pattern(std::string_view part) { return part.find_first_of("*?[") != std::string_view::npos; }

bool is_a_directory(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A directory still to expand from the pattern's part `part` on.
struct Pending {
  fs::path directory;
  std::size_t part;
};

}  // namespace

std::vector<fs::path> member_directories(const fs::path& manifest, const std::string& member, CargoPathJudge& judge,
                                         std::size_t& entries_left) {
  const fs::path full = cargo_join(manifest.parent_path(), member);
  std::vector<std::string> parts;
  for (const auto& part : full.relative_path()) {
    if (part == "**" && !parts.empty() && parts.back() == "**") continue;
    parts.push_back(part.string());
  }
  const auto first_pattern = std::find_if(parts.begin(), parts.end(), [](const std::string& part) { return is_pattern(part); });
  if (first_pattern == parts.end()) return {full};

  fs::path base = full.root_path();
  for (auto part = parts.begin(); part != first_pattern; ++part) base /= *part;
  std::vector<fs::path> found;
  std::unordered_set<std::string> seen;
  std::vector<Pending> pending{{base, static_cast<std::size_t>(first_pattern - parts.begin())}};
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    if (!seen.insert(fmt::format("{}\n{}", next.part, next.directory.native())).second) continue;
    if (next.part == parts.size()) {
      if (is_a_directory(next.directory)) found.push_back(std::move(next.directory));
      continue;
    }
    const std::string& part = parts[next.part];
    if (!is_pattern(part)) {
      pending.push_back({next.directory / part, next.part + 1});
      continue;
    }
    const bool any_depth = part == "**";
    if (any_depth) pending.push_back({next.directory, next.part + 1});
    const CargoPathEnd listed = judge.judge(next.directory);
    if (!listed.exists) continue;
    std::error_code error;
    for (fs::directory_iterator it(listed.real, error), end; !error && it != end; it.increment(error)) {
      if (entries_left == 0) {
        throw plugin_api::Error(fmt::format(
            "cargo is not run, because the workspace members of {} match more than {} directory entries, which "
            "cargo would walk one by one. Name the members by narrower patterns",
            plugin_api::text::path_text(manifest), kMaxMemberEntries));
      }
      --entries_left;
      const fs::path name = it->path().filename();
      const fs::path entry = next.directory / name;
      if (any_depth) {
        if (is_a_directory(entry)) pending.push_back({entry, next.part});
      } else if (::fnmatch(part.c_str(), name.c_str(), 0) == 0) {
        pending.push_back({entry, next.part + 1});
      }
    }
  }
  return found;
}

}  // namespace quorvix::plugin_rust
