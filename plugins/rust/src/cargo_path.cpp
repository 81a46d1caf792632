/*
 * Resolves a path as the kernel would, one part at a time from the root, following each link by
 * hand so that every place it passes through can be checked. judge records the path for messages,
 * refuses it if it lies under /proc, /sys or /dev as written, and passes it to resolve. resolve
 * resolves the parent recursively and memoizes every prefix in ends_, keyed by its written form.
 * follow handles a single part: `.` and `..`, an lstat, and for a link each part of its target,
 * checked again and refused if the link leaves the boundary. judge_file also requires that an end
 * which exists is a regular file.
 */
#include "cargo_path.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string_view>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

// Where a file can be the environment, another process's memory or an endless stream.
constexpr std::array<std::string_view, 3> kSystemDirectories{"/proc", "/sys", "/dev"};

// Beyond what the kernel itself follows in one path.
constexpr int kMaxLinks = 40;

// stat follows links, so a link to a regular file counts as regular.
bool is_regular(const fs::path& real) {
  struct stat info {};
  return ::stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

fs::path without_trailing_separator(fs::path path) {
  // lexically_normal turns "/w/a/.." into "/w/" with a trailing separator, and this turns it into
  // "/w"; "/" has no relative path and is kept.
  if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

}  // namespace

fs::path cargo_join(const fs::path& directory, const fs::path& relative) {
  return without_trailing_separator((directory / relative).lexically_normal());
}

bool cargo_sees(const fs::path& path) {
  struct stat info {};
  // stat follows links, and any failure, whatever errno, reads as not there.
  return ::stat(path.c_str(), &info) == 0;
}

CargoPathJudge::CargoPathJudge(LinkBoundary boundary) : boundary_(std::move(boundary)) {}

CargoPathEnd CargoPathJudge::judge(const fs::path& path) {
  // Set before any refusal, so messages name the path as the caller gave it even when a link
  // target deeper down is refused.
  judged_ = path;
  refuse_system_path(path);
  return resolve(path);
}

void CargoPathJudge::refuse_system_path(const fs::path& path) const {
  for (std::string_view directory : kSystemDirectories) {
    if (!plugin_api::lies_under(path, directory)) continue;
    throw plugin_api::Error(fmt::format(
        "cargo is not run, because {} leads into {} (as written or through a link), where a file can hold the "
        "environment of a process or never end, and cargo would read it. Name manifests, members and "
        "dependencies by paths outside /proc, /sys and /dev",
        plugin_api::text::path_text(judged_), directory));
  }
}

// A real path over the system's length limit (reached through a link), a loop of links, a
// directory that cannot be searched: cargo may still open the path as written, where it leads.
void CargoPathJudge::refuse_unfollowed(int error_number) const {
  throw plugin_api::Error(fmt::format(
      "cargo is not run, because where {} leads cannot be looked at ({}), so what cargo would open there cannot "
      "be checked. Keep the paths of the workspace's manifests, members and Cargo.lock short, searchable and "
      "free of link loops",
      plugin_api::text::path_text(judged_), plugin_api::os_error(error_number).what()));
}

CargoPathEnd CargoPathJudge::judge_file(const fs::path& path) {
  CargoPathEnd end = judge(path);
  if (end.dangling || (end.exists && !is_regular(end.real))) {
    throw plugin_api::Error(fmt::format(
        "cargo is not run, because {} is not a regular file (links followed), and cargo would read or write it "
        "as one. Make it a regular file, or remove it",
        plugin_api::text::path_text(path)));
  }
  return end;
}

CargoPathEnd CargoPathJudge::resolve(const fs::path& path) {
  // The root ends the recursion: it exists and was reached through no link.
  if (path == path.root_path()) return {path, true, false};
  // Prefixes are cached by their written text, so judging "/w/a/Cargo.toml" and then
  // "/w/a/b/Cargo.toml" resolves "/w/a" only once.
  if (auto found = ends_.find(path.native()); found != ends_.end()) return found->second;
  const CargoPathEnd parent = resolve(path.parent_path());
  // Below a missing parent the child is missing too; its real path is formed as text and the file
  // system is not touched.
  CargoPathEnd end{parent.real / path.filename(), false, false};
  if (parent.exists) {
    // Each written part gets its own budget of links, shared by the recursive follow calls of that
    // part's chain.
    int links_left = kMaxLinks;
    end = follow(parent.real, path.filename(), links_left);
  }
  // A link anywhere in a prefix marks every path below it.
  end.through_link = end.through_link || parent.through_link;
  ends_.emplace(path.native(), end);
  return end;
}

// `name` in the real directory `directory`; a link is followed through its target's parts one by
// one, so that no step into /proc, /sys or /dev and no link out of the boundary goes unseen.
CargoPathEnd CargoPathJudge::follow(const fs::path& directory, const fs::path& name, int& links_left) {
  if (name == ".") return {directory, true, false};
  // `..` is taken on the real directory, so after a link it climbs from where the link led; at the
  // root it stays.
  if (name == "..") return {directory == directory.root_path() ? directory : directory.parent_path(), true, false};
  const fs::path at = directory / name;
  refuse_system_path(at);
  struct stat info {};
  if (::lstat(at.c_str(), &info) != 0) {
    // A missing entry or a non-directory on the way only means the path does not exist; any other
    // error is refused.
    if (errno == ENOENT || errno == ENOTDIR) return {at, false, false};
    refuse_unfollowed(errno);
  }
  if (!S_ISLNK(info.st_mode)) return {at, true, false};
  // The budget is decremented first, so the 41st link in one chain is refused with ELOOP.
  if (--links_left < 0) refuse_unfollowed(ELOOP);
  std::error_code error;
  const fs::path target = fs::read_symlink(at, error);
  if (error) refuse_unfollowed(error.value());
  // An absolute target starts again at the root; a relative one starts at the link's own
  // directory.
  CargoPathEnd end{target.is_absolute() ? target.root_path() : directory, true, false};
  for (const auto& part : target.relative_path()) {
    // A target ending in a separator, such as "a/b/", yields an empty last part.
    if (part.empty()) continue;
    end = follow(end.real, part, links_left);
    if (!end.exists) {
      // Once a part is missing, the rest of the target is not walked.
      end.dangling = true;
      break;
    }
  }
  const fs::path& inside = boundary_.directory;
  // Only links inside the boundary are held to it; a link outside it may point anywhere.
  if (plugin_api::lies_under(directory, inside) && !plugin_api::lies_under(end.real, inside)) {
    throw plugin_api::Error(fmt::format(
        "cargo is not run, because {} leads out of {} {} through a link, and cargo would read or write it where "
        "the link points. Keep the links of the workspace's manifests, members, target directories, path "
        "dependencies and Cargo.lock inside it",
        plugin_api::text::path_text(judged_), boundary_.name, plugin_api::text::path_text(inside)));
  }
  end.through_link = true;
  return end;
}

}  // namespace quorvix::plugin_rust
