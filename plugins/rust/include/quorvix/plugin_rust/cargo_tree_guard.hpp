#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "quorvix/plugin_rust/lock_file.hpp"

namespace quorvix::plugin_rust {

// What the guard found before cargo runs for an analysed tree.
struct CargoTreeFacts {
  // Holds the Cargo.lock of the workspace root cargo uses, inside the tree or above it, as it was
  // found for as long as it lives.
  LockFileKeeper lock;
  // The keys and string values, of at least 4 bytes, of the manifests and lock file cargo reads
  // outside the checkout that holds the tree (without a `.git`, outside the workspace that holds
  // it) or through a link, less those that files inside reached by plain paths hold too: words of
  // other projects or of the CI, which may be secrets, that cargo may quote. Sorted.
  std::vector<std::string> outside_strings;
};

// What every cargo run for the analysed tree `root` needs first. Fails, naming the cause, when
// cargo's or rustup's home lies inside the tree or when cargo would open a workspace file that it
// must not (check_workspace_files).
CargoTreeFacts guard_cargo_tree(const std::filesystem::path& root);

}  // namespace quorvix::plugin_rust
