#include "quorvix/plugin_rust/cargo_tree_guard.hpp"

#include "quorvix/plugin_rust/tool_homes.hpp"
#include "workspace_files.hpp"

namespace quorvix::plugin_rust {

LockFileKeeper guard_cargo_tree(const std::filesystem::path& root) {
  refuse_tool_homes_inside(root);
  refuse_workspace_files_outside(root);
  return LockFileKeeper(root);
}

}  // namespace quorvix::plugin_rust
