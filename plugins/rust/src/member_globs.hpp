#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "cargo_path.hpp"

namespace quorvix::plugin_rust {

// Directory entries that the member patterns of one guard run may look at: far beyond a real
// workspace, small enough that a pattern over a deep or looping tree ends at once.
inline constexpr std::size_t kMaxMemberEntries = 100000;

// The directories whose Cargo.toml cargo loads for the `workspace.members` entry `member` of
// `manifest`, found as cargo finds them: the entry joined to the manifest's directory and walked by
// the glob crate's rules (GlobComponent) with `.` and `..` taken as the file system takes them,
// through links; each match that is a directory, named with `..` as text; the entry itself when
// nothing matches; none when the glob crate refuses the pattern, since cargo then stops. Every
// directory listed is judged first. Throws plugin_api::Error, naming the pattern and the manifest,
// for a pattern with more than one `**` (cargo's walk over several grows exponentially with the
// depth of the tree), for a listing reached through a link inside the manifest's directory that
// leads out of it, and once more than `entries_left` entries would be looked at.
std::vector<std::filesystem::path> member_directories(const std::filesystem::path& manifest, const std::string& member,
                                                      CargoPathJudge& judge, std::size_t& entries_left);

}  // namespace quorvix::plugin_rust
