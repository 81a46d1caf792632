#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/json.hpp"

namespace quorvix::plugin_rust {

// What cargo takes from a manifest to find the other files it reads, as written (paths relative
// to the manifest's directory as cargo spells it): all a walk over a workspace keeps of a manifest,
// whose table may be large.
struct ManifestFacts {
  bool has_package = false;  // `[package]`, or `[project]`, its old name
  std::optional<std::string> package_workspace;
  bool has_workspace = false;
  std::vector<std::string> members;
  std::vector<std::string> exclude;
  std::vector<std::string> default_members;
  // The `path` of each `[workspace.dependencies]` entry, which a package inherits.
  std::vector<std::string> workspace_dependency_paths;
  // The `path` of each dependency of every kind and target, and of each `[patch]` and `[replace]` entry.
  std::vector<std::string> package_paths;
};

ManifestFacts manifest_facts(const plugin_api::json::Object& manifest);

// Whether the value at `key_path` of a manifest holds, or may lead to, something manifest_facts
// reads: a manifest's table need keep no other value.
bool may_hold_manifest_fact(std::span<const std::string_view> key_path);

}  // namespace quorvix::plugin_rust
