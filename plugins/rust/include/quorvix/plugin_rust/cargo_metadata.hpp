#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/error.hpp"

namespace quorvix::plugin_rust {

// The parts of `cargo metadata --format-version 1` that the analysis reads.
struct CargoTarget {
  std::string name;
  std::vector<std::string> kind;
  std::string src_path;
};

struct CargoPackage {
  std::string id;
  std::string name;
  std::string version;
  std::string manifest_path;
  std::vector<CargoTarget> targets;
};

struct CargoDependency {
  std::string name;  // the name the dependant's source uses for it
  std::string pkg;   // its package id
};

struct CargoResolveNode {
  std::string id;
  std::vector<CargoDependency> deps;
};

struct CargoMetadata {
  std::vector<CargoPackage> packages;
  std::vector<std::string> workspace_members;
  std::optional<std::vector<CargoResolveNode>> resolve;
};

// Whether the package whose manifest is `manifest_path` lies outside the analysed tree `tree` (a
// canonical path). Such a package is an outside package, also when cargo counts it a workspace
// member (a sibling of an analysed member crate): its files are not the tree's.
bool lies_outside_tree(const std::string& manifest_path, const std::filesystem::path& tree);

// Reads cargo's JSON output; throws plugin_api::Error when it is not that document.
CargoMetadata parse_cargo_metadata(std::string_view json_text);

// Runs `$CARGO` (else `cargo`) `metadata --format-version 1 --manifest-path {manifest}`
// followed by `extra_args`, writing the progress line `label` when it has run. Throws
// plugin_api::Error with the failure's display text, in which cargo's words never show a string of
// `hidden` (the words of files outside the checkout that cargo read).
CargoMetadata read_workspace_metadata(const std::string& label, const std::filesystem::path& manifest,
                                      const std::vector<std::string>& extra_args,
                                      const std::vector<std::string>& hidden = {});

// The advice given when cargo cannot describe the workspace offline.
plugin_api::Error cargo_offline_error(const std::filesystem::path& manifest, const plugin_api::Error& cargo_error);

// The advice given when the workspace's Cargo.lock, `lock_file`, no longer matches its manifests:
// cargo was told not to rewrite it, and only the project can bring it up to date.
plugin_api::Error cargo_stale_lock_error(const std::filesystem::path& manifest, const std::filesystem::path& lock_file,
                                         const plugin_api::Error& cargo_error);

}  // namespace quorvix::plugin_rust
