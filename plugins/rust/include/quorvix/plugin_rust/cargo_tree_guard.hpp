#pragma once

#include <filesystem>

#include "quorvix/plugin_rust/lock_file.hpp"

namespace quorvix::plugin_rust {

// What every cargo run for the analysed tree `root` needs first. Fails, naming the cause, when
// cargo's or rustup's home lies inside the tree or when cargo would open a workspace file that it
// must not (check_workspace_files); the keeper returned holds the Cargo.lock of the workspace root
// cargo uses, inside the tree or above it, as it was found for as long as it lives.
LockFileKeeper guard_cargo_tree(const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
