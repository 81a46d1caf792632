/*
 * Reads, from a manifest given as a JSON object, the workspace settings and the `path` of every
 * dependency-like entry. The small lookups pass a null table or a value of the wrong type through
 * as null or empty, so chains of them need no checks. may_hold_manifest_fact lets a caller tell,
 * from a key path alone, whether the value under it can affect what manifest_facts returns.
 */
#include "manifest_facts.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvix::plugin_rust {

namespace {

using Table = plugin_api::json::Object;

// Both the hyphen and underscore spellings are listed, and each one is read.
constexpr std::array<std::string_view, 5> kDependencyTables{
    "dependencies", "dev-dependencies", "dev_dependencies", "build-dependencies", "build_dependencies"};

const Table* as_table(const plugin_api::json::Value& value) {
  return value.is_object() ? &value.as_object() : nullptr;
}

const Table* table_at(const Table* table, std::string_view key) {
  const auto* value = table ? table->find(key) : nullptr;
  return value ? as_table(*value) : nullptr;
}

const std::string* text_at(const Table* table, std::string_view key) {
  const auto* value = table ? table->find(key) : nullptr;
  return value && value->is_string() ? &value->as_string() : nullptr;
}

// Elements that are not strings are skipped, so a mixed array yields only its strings.
std::vector<std::string> texts_at(const Table* table, std::string_view key) {
  std::vector<std::string> texts;
  const auto* array = table ? table->find(key) : nullptr;
  if (array == nullptr || !array->is_array()) return texts;
  for (const auto& element : array->as_array()) {
    if (element.is_string()) texts.push_back(element.as_string());
  }
  return texts;
}

// The `path` of each dependency-like entry of `table`.
void add_entry_paths(const Table* table, std::vector<std::string>& paths) {
  if (table == nullptr) return;
  for (const auto& [name, entry] : *table) {
    // An entry given as a bare version string is not a table, so it yields no path.
    if (const auto* path = text_at(as_table(entry), "path")) paths.push_back(*path);
  }
}

void add_dependency_paths(const Table* table, std::vector<std::string>& paths) {
  for (std::string_view name : kDependencyTables) add_entry_paths(table_at(table, name), paths);
}

using KeyPath = std::vector<std::string_view>;

// The key paths of the values manifest_facts reads, "*" standing for any key.
std::vector<KeyPath> fact_paths() {
  // Under `patch` the first `*` is the registry or source and the second is the crate; under
  // `target` it is the platform key.
  std::vector<KeyPath> paths{{"package", "workspace"},
                             {"project", "workspace"},
                             {"workspace", "members"},
                             {"workspace", "exclude"},
                             {"workspace", "default-members"},
                             {"workspace", "dependencies", "*", "path"},
                             {"patch", "*", "*", "path"},
                             {"replace", "*", "path"}};
  for (std::string_view name : kDependencyTables) {
    paths.push_back({name, "*", "path"});
    paths.push_back({"target", "*", name, "*", "path"});
  }
  return paths;
}

}  // namespace

bool may_hold_manifest_fact(std::span<const std::string_view> key_path) {
  static const std::vector<KeyPath> paths = fact_paths();
  return std::any_of(paths.begin(), paths.end(), [&](const KeyPath& path) {
    // A key path matches when it is no longer than a listed path and agrees with its leading
    // steps, so a prefix such as {"target", "cfg(unix)"} counts and {"package", "name"} does not.
    return key_path.size() <= path.size() &&
           std::equal(key_path.begin(), key_path.end(), path.begin(),
                      [](std::string_view key, std::string_view step) { return step == "*" || key == step; });
  });
}

ManifestFacts manifest_facts(const Table& manifest) {
  ManifestFacts facts;
  const Table* package = table_at(&manifest, "package");
  // cargo still reads `[project]`, the old name of `[package]`, in a manifest without `[package]`.
  if (package == nullptr) package = table_at(&manifest, "project");
  facts.has_package = package != nullptr;
  if (const auto* pointer = text_at(package, "workspace")) facts.package_workspace = *pointer;
  // This is true for any value under `workspace`, even one that is not a table, while `workspace`
  // below is then null and yields no members.
  facts.has_workspace = manifest.find("workspace") != nullptr;
  const Table* workspace = table_at(&manifest, "workspace");
  facts.members = texts_at(workspace, "members");
  facts.exclude = texts_at(workspace, "exclude");
  facts.default_members = texts_at(workspace, "default-members");
  add_entry_paths(table_at(workspace, "dependencies"), facts.workspace_dependency_paths);
  add_dependency_paths(&manifest, facts.package_paths);
  if (const auto* targets = table_at(&manifest, "target")) {
    // Each `[target.<cfg>]` table is read like the top level, through every dependency table name.
    for (const auto& [name, target] : *targets) add_dependency_paths(as_table(target), facts.package_paths);
  }
  if (const auto* patches = table_at(&manifest, "patch")) {
    for (const auto& [name, patch] : *patches) add_entry_paths(as_table(patch), facts.package_paths);
  }
  add_entry_paths(table_at(&manifest, "replace"), facts.package_paths);
  return facts;
}

}  // namespace quorvix::plugin_rust
