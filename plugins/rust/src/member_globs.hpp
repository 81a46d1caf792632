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

// The directories that the `workspace.members` entry `member` of `manifest` names, as cargo expands
// it: joined to the manifest's directory with `..` as text, `*`, `?` and `[...]` matched within one
// component and `**` standing for any depth (several in a row for one). Each directory state is
// visited once, and every listed directory is judged first. Throws plugin_api::Error, naming the
// manifest, once more than `entries_left` entries would be looked at.
std::vector<std::filesystem::path> member_directories(const std::filesystem::path& manifest, const std::string& member,
                                                      CargoPathJudge& judge, std::size_t& entries_left);

}  // namespace quorvix::plugin_rust
