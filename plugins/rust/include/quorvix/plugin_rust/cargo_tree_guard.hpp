#pragma once

#include <filesystem>

#include "quorvix/plugin_rust/lock_file.hpp"

namespace quorvix::plugin_rust {

// What every cargo run for the analysed tree `root` (a canonical path) needs first. Fails, naming
// the cause, when cargo's or rustup's home lies inside the tree or when cargo would read or write
// a workspace file outside it; the keeper returned holds the tree's Cargo.lock as it was found
// for as long as it lives.
LockFileKeeper guard_cargo_tree(const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
