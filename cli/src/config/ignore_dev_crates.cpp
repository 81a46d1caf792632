/*
 * Finds the crates that the workspace members reach only through development dependencies by
 * running cargo metadata and walking its resolve graph. dev_only_crate_names guards the cargo
 * tree, runs cargo with the lock-file arguments, turns a failed start, a stop or a nonzero exit
 * into an Error, and passes the standard output to dev_only_crates_from_metadata. That function
 * maps package ids to names, drops members that lie outside the analysed tree, indexes each
 * resolve node's deps through read_dep_entry, and walks breadth-first from the members along edges
 * that are not dev-only. Resolve nodes left unreached come back by name. The member helpers return
 * null instead of throwing when a key is missing or has the wrong JSON type.
 */
#include "config/ignore_dev_crates.hpp"

#include <deque>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "quorvix/plugin_api/rust_tools.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_rust/cargo_metadata.hpp"
#include "quorvix/plugin_rust/cargo_tree_guard.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Error;
using plugin_api::json::Value;

const Value* member(const Value& value, std::string_view key) {
  return value.is_object() ? value.as_object().find(key) : nullptr;
}

const std::string* text_member(const Value& value, std::string_view key) {
  const Value* found = member(value, key);
  return found && found->is_string() ? &found->as_string() : nullptr;
}

const plugin_api::json::Array* list_member(const Value* value, std::string_view key) {
  const Value* found = value ? member(*value, key) : nullptr;
  return found && found->is_array() ? &found->as_array() : nullptr;
}

const plugin_api::json::Array& required_list(const Value* value, std::string_view key, const char* error) {
  const auto* list = list_member(value, key);
  if (!list) throw Error(error);
  return *list;
}

std::vector<DepEntry> collect_resolve_deps(const plugin_api::json::Array& deps) {
  std::vector<DepEntry> entries;
  for (const auto& element : deps) {
    if (auto entry = read_dep_entry(element)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// `cargo metadata --format-version 1` for the manifest in `root`, followed by `extra_args`, its
// standard error dropped; reported by a progress line once it has run.
plugin_api::CommandOutcome cargo_metadata(const std::filesystem::path& root, const std::vector<std::string>& extra_args) {
  std::vector<std::string> args{"metadata", "--format-version", "1", "--manifest-path",
                                std::filesystem::absolute(root / "Cargo.toml").string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  plugin_api::CommandRequest request = plugin_api::cargo_request("cargo metadata (dev-only crates)", "cargo", args);
  request.keep_stderr = false;
  // A cargo that cannot start ends the run with its own error instead.
  request.log_failed_start = false;
  return plugin_api::run_command(request);
}

}  // namespace

std::optional<DepEntry> read_dep_entry(const Value& element) {
  const std::string* package_id = text_member(element, "pkg");
  const auto* kinds = list_member(&element, "dep_kinds");
  if (!package_id || !kinds) return std::nullopt;
  // Any kind that is not the text "dev" clears the flag, and a null kind counts as such a kind; an
  // empty dep_kinds list leaves the entry dev-only.
  bool dev_only = true;
  for (const auto& kind : *kinds) {
    const std::string* name = text_member(kind, "kind");
    if (!name || *name != "dev") dev_only = false;
  }
  return DepEntry{*package_id, dev_only};
}

std::set<std::string> dev_only_crates_from_metadata(std::string_view metadata, const std::filesystem::path& tree) {
  Value root = plugin_api::with_context("cargo metadata produced invalid JSON",
                                        [&] { return plugin_api::json::parse(metadata); });

  std::map<std::string, std::string> names;
  std::set<std::string> outside_tree;
  for (const auto& package : required_list(&root, "packages", "packages array")) {
    const std::string* id = text_member(package, "id");
    const std::string* name = text_member(package, "name");
    // A package lacking an id or a name gets no name entry, so it can never be reported below.
    if (id && name) names[*id] = *name;
    const std::string* manifest = text_member(package, "manifest_path");
    // With an empty `tree` no member is excluded.
    if (id && manifest && !tree.empty() && plugin_rust::lies_outside_tree(*manifest, tree)) {
      outside_tree.insert(*id);
    }
  }

  std::vector<std::string> members;
  for (const auto& element : required_list(&root, "workspace_members", "workspace_members array")) {
    // Non-string entries are skipped.
    if (element.is_string() && !outside_tree.contains(element.as_string())) members.push_back(element.as_string());
  }

  std::map<std::string, std::vector<DepEntry>> resolve;
  for (const auto& node : required_list(member(root, "resolve"), "nodes", "resolve.nodes array")) {
    const std::string* id = text_member(node, "id");
    const auto* deps = list_member(&node, "deps");
    // A repeated node id keeps the deps of the last such node.
    if (id && deps) resolve[*id] = collect_resolve_deps(*deps);
  }

  // Development-only edges are never followed; build and normal ones are.
  std::set<std::string> reached(members.begin(), members.end());
  std::deque<std::string> queue(members.begin(), members.end());
  while (!queue.empty()) {
    std::string id = std::move(queue.front());
    queue.pop_front();
    auto found = resolve.find(id);
    // An id without a resolve node has no edges to follow.
    if (found == resolve.end()) continue;
    for (const auto& entry : found->second) {
      // insert's second is true only the first time an id is reached, so each id is queued once
      // and cycles end the walk.
      if (!entry.dev_only && reached.insert(entry.package_id).second) queue.push_back(entry.package_id);
    }
  }

  std::set<std::string> dev_only;
  // Example: member A has a normal edge to B and a dev edge to C, and C has a normal edge to B; B
  // is reached and C is not, so C's name is reported. Only ids that have a resolve node are
  // candidates.
  for (const auto& [id, deps] : resolve) {
    if (reached.contains(id)) continue;
    if (auto name = names.find(id); name != names.end()) dev_only.insert(name->second);
  }
  return dev_only;
}

std::set<std::string> dev_only_crate_names(const std::filesystem::path& root) {
  const plugin_rust::CargoTreeFacts cargo_tree = plugin_rust::guard_cargo_tree(root);
  const plugin_rust::LockFileKeeper& lock_file = cargo_tree.lock;
  // The lock-file keeper's cargo arguments go after the fixed metadata arguments.
  plugin_api::CommandOutcome outcome = cargo_metadata(root, lock_file.cargo_args());
  // The checks run in order: the process did not start, then it was stopped, then it exited
  // unsuccessfully.
  if (!outcome.started()) throw Error(*outcome.start_error).context("cargo metadata failed — is cargo installed?");
  if (outcome.stop_reason) throw Error(fmt::format("cargo metadata {}", *outcome.stop_reason));
  if (!outcome.succeeded()) throw Error(fmt::format("cargo metadata exited with {}", plugin_api::wait_status_text(outcome.wait_status)));
  return dev_only_crates_from_metadata(outcome.out, root);
}

}  // namespace quorvix::cli
