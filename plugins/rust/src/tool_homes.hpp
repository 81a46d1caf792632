#pragma once

#include <filesystem>

namespace quorvix::plugin_rust {

// Fails when cargo's or rustup's home lies inside `root` (a canonical path): their files there
// would be the tools' own configuration, which can name programs to run, written by the tree.
void refuse_tool_homes_inside(const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
