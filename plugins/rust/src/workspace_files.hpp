#pragma once

#include <filesystem>

namespace quorvix::plugin_rust {

// Fails, naming the file, when cargo would read or write a file outside `root` (a canonical path)
// for the workspace whose manifest is `root`/Cargo.toml: that manifest, its lock file, and every
// manifest the workspace reaches through members, path dependencies, patches, replacements and
// `package.workspace`, links followed. cargo quotes a file it cannot parse and writes the lock
// file wherever a link points; files inside the tree are the tree's own to show and change.
void refuse_workspace_files_outside(const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
