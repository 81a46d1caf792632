#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "quorvix/plugin_api/json.hpp"

namespace quorvix::cli {

// One element of a resolve node's "deps" list: the package id and whether
// every way the dependency is declared is a development one.
struct DepEntry {
  std::string package_id;
  bool dev_only = false;
};

// Nothing when the element has no text "pkg" or no "dep_kinds" list.
std::optional<DepEntry> read_dep_entry(const plugin_api::json::Value& element);

// The names of the crates that the workspace members reach only through
// development dependencies. Throws plugin_api::Error.
std::set<std::string> dev_only_crate_names(const std::filesystem::path& root);

// The same computation over the text `cargo metadata` printed. With `tree`, the analysed
// directory, a member whose package lies outside it (a sibling of an analysed member crate) is
// an outside package, as the analysis takes it, and reachability starts from the others.
std::set<std::string> dev_only_crates_from_metadata(std::string_view metadata, const std::filesystem::path& tree = {});

}  // namespace quorvix::cli
