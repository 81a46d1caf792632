/*
 * Tells whether paths stay inside a root, with plugin_api::resolve_inside deciding where a path
 * leads.
 */
#include "inside_root.hpp"

#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

fs::path real_root(const fs::path& root) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(root, error);
  return error ? root : real;
}

bool is_within(const fs::path& path, const fs::path& root) { return plugin_api::resolve_inside(path, root).has_value(); }

bool leads_outside(const fs::path& path, const fs::path& root) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link still counts as present; a failed
  // lookup counts as absent.
  return fs::exists(fs::symlink_status(path, error)) && !is_within(path, root);
}

}  // namespace quorvix::plugin_rust
