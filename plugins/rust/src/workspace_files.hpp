#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorvix::plugin_rust {

// Judges, before cargo runs, every file cargo reads or writes for the package or workspace whose
// manifest is `manifest` (absolute, lexically normal), found as cargo finds them: paths joined
// with `..` as text; the workspace root cargo takes (the manifest's own `[workspace]`, else its
// `package.workspace` (`project.workspace` in a manifest without `[package]`), else the nearest
// parent directory whose Cargo.toml holds a workspace that does not exclude it), with every
// Cargo.toml cargo reads on the way up (passing over, as cargo does, those it cannot stat); that
// root's members, `[workspace.dependencies]`, `[patch]` and `[replace]` paths; and every path
// dependency of every manifest reached, of every kind and target, and the workspace each inherits
// from; and the directories in which cargo looks for each package's targets. Links are judged
// within the checkout that holds `tree` (plugin_api::checkout_of) when it has a `.git`; without
// one, within the directory of the workspace root cargo takes when its manifest holds a
// `[workspace]` and that directory holds the tree; else within the tree. A manifest outside that
// boundary reached by a plain path is an outside package and passes; the refusals are those of
// CargoPathJudge, a Cargo.toml or Cargo.lock that is not a regular file, those of CargoFileReader,
// and a manifest or the root's Cargo.lock that cannot be read as TOML as cargo reads it: the names
// of such a manifest cannot be checked, and cargo would quote either in its error.
struct WorkspaceFiles {
  // The Cargo.lock of the workspace root, which cargo reads, or writes when there is none.
  std::filesystem::path lock_file;
  // OutsideStrings of the files read beyond the boundary of links (the checkout, or without a
  // `.git` the workspace that holds the tree) or through a link.
  std::vector<std::string> outside_strings;
};

WorkspaceFiles check_workspace_files(const std::filesystem::path& manifest, const std::filesystem::path& tree);

}  // namespace quorvix::plugin_rust
