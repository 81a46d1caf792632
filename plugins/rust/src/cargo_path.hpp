#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvix::plugin_rust {

// `relative` joined to `directory` with `.` and `..` taken as text, as cargo joins the paths a
// manifest names before it opens them: `l/..` is the directory itself, whatever `l` links to.
std::filesystem::path cargo_join(const std::filesystem::path& directory, const std::filesystem::path& relative);

// Whether cargo, where it asks only whether a path exists (its search for a workspace root in the
// directories above a package, a literal part of a member pattern), takes `path` to be there:
// only when it leads to something, links followed. A path that cannot be looked at, for whatever
// reason, cargo passes over.
bool cargo_sees(const std::filesystem::path& path);

// Where a path that cargo opens leads, links followed one at a time from the file system's root.
struct CargoPathEnd {
  std::filesystem::path real;  // the real path, or as far as it resolves
  bool exists = false;         // something is there
  bool dangling = false;       // the path ends in a link that leads nowhere
  bool through_link = false;   // a link on the way, of a directory or of the file itself, was followed
};

// The directory whose links the pull request under review chooses (the checkout, the workspace, or
// the analysed tree alone), and what the refusals call it ("the checkout").
struct LinkBoundary {
  std::filesystem::path directory;
  std::string_view name;
};

// Judges the paths cargo will read or write for an analysed tree, and refuses, naming the path and
// quoting nothing of any file, the ones that must not be opened: a path that enters /proc, /sys or
// /dev before or after its links are followed, where a file can hold the environment or never end;
// a path through a link inside the boundary that leads out of it, since the pull request chooses
// where such a link points; and a path that cannot be followed to its end for another reason than
// that something on the way is missing. Paths that leave the boundary as written are the machine's
// own files and pass.
class CargoPathJudge {
 public:
  explicit CargoPathJudge(LinkBoundary boundary);

  // `path` is absolute and lexically normal. Throws plugin_api::Error with the refusal.
  CargoPathEnd judge(const std::filesystem::path& path);

  // The same, and a Cargo.toml or Cargo.lock that is there must be a regular file.
  CargoPathEnd judge_file(const std::filesystem::path& path);

 private:
  void refuse_system_path(const std::filesystem::path& path) const;
  [[noreturn]] void refuse_unfollowed(int error_number) const;
  CargoPathEnd resolve(const std::filesystem::path& path);
  CargoPathEnd follow(const std::filesystem::path& directory, const std::filesystem::path& name, int& links_left);

  LinkBoundary boundary_;
  std::filesystem::path judged_;  // the path being judged, which the refusals name
  std::unordered_map<std::string, CargoPathEnd> ends_;
};

}  // namespace quorvix::plugin_rust
