#pragma once

#include <filesystem>

namespace quorvix::plugin_rust {

// Whether cargo's or rustup's home lies inside `root` (a canonical path; a home not made yet
// counts where it would be made): their files there would be the tools' own configuration and
// toolchains, which name programs to run, written by the tree.
bool has_tool_home_inside(const std::filesystem::path& root);

// Fails, saying why and what to do, when has_tool_home_inside holds.
void refuse_tool_homes_inside(const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
