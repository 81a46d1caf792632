#include "quorvix/plugin_rust/cargo_tree_guard.hpp"

#include "inside_root.hpp"
#include "quorvix/plugin_rust/tool_homes.hpp"
#include "workspace_files.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

CargoTreeFacts guard_cargo_tree(const fs::path& root) {
  const fs::path tree = real_root(root);
  refuse_tool_homes_inside(tree);
  // The manifest as cargo is given it, whose spelling decides where cargo looks for a workspace.
  const fs::path manifest = fs::absolute(root / "Cargo.toml").lexically_normal();
  WorkspaceFiles files = check_workspace_files(manifest, tree);
  return {LockFileKeeper(std::move(files.lock_file)), std::move(files.outside_strings)};
}

}  // namespace quorvix::plugin_rust
