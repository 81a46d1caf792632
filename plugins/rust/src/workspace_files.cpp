#include "workspace_files.hpp"

#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "cargo_path.hpp"
#include "cargo_toml.hpp"
#include "member_globs.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/json.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

using Table = plugin_api::json::Object;

constexpr std::array<std::string_view, 5> kDependencyTables{
    "dependencies", "dev-dependencies", "dev_dependencies", "build-dependencies", "build_dependencies"};

// The directories cargo lists to find a package's targets; the names it finds there it shows in
// its hints ("a bin with a similar name exists").
constexpr std::array<std::string_view, 4> kTargetDirectories{"src/bin", "examples", "tests", "benches"};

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

std::vector<std::string> texts_at(const Table* table, std::string_view key) {
  std::vector<std::string> texts;
  const auto* array = table ? table->find(key) : nullptr;
  if (array == nullptr || !array->is_array()) return texts;
  for (const auto& element : array->as_array()) {
    if (element.is_string()) texts.push_back(element.as_string());
  }
  return texts;
}

// The package's own table: cargo still reads `[project]`, the old name of `[package]`, in a
// manifest without `[package]`.
const Table* package_table(const Table& manifest) {
  if (const auto* package = table_at(&manifest, "package")) return package;
  return table_at(&manifest, "project");
}

// The `path` of each dependency-like entry of `table`.
void add_entry_paths(const Table* table, const fs::path& directory, std::vector<fs::path>& manifests) {
  if (table == nullptr) return;
  for (const auto& [name, entry] : *table) {
    if (const auto* path = text_at(as_table(entry), "path")) manifests.push_back(cargo_join(directory, *path) / "Cargo.toml");
  }
}

void add_dependency_paths(const Table* table, const fs::path& directory, std::vector<fs::path>& manifests) {
  for (std::string_view name : kDependencyTables) add_entry_paths(table_at(table, name), directory, manifests);
}

// What a file that cannot be read as TOML leaves unchecked, and how its owner mends it.
struct TomlFile {
  std::string_view unchecked;
  std::string_view remedy;
};

constexpr TomlFile kManifest{"so the files it names cannot be checked before cargo opens them",
                             "Write it in TOML as cargo reads it"};
constexpr TomlFile kLockFile{"and cargo would read it and quote it in an error",
                             "Remove it, and let cargo write it again"};

// Whether `path` begins with the components of `prefix`, as cargo compares paths: `.` and empty
// components are passed over, `..` is a name like any other.
bool starts_with_components(const fs::path& path, const fs::path& prefix) {
  auto named = [](const fs::path& whole) {
    std::vector<fs::path> parts;
    for (const auto& part : whole) {
      if (!part.empty() && part != ".") parts.push_back(part);
    }
    return parts;
  };
  const auto path_parts = named(path);
  const auto prefix_parts = named(prefix);
  return prefix_parts.size() <= path_parts.size() && std::equal(prefix_parts.begin(), prefix_parts.end(), path_parts.begin());
}

// Whether the workspace of `workspace_manifest` leaves the package `manifest` out: an `exclude`
// entry holds it and no `members` entry names it.
bool excludes(const Table& workspace, const fs::path& workspace_manifest, const fs::path& manifest) {
  const fs::path directory = workspace_manifest.parent_path();
  auto holds = [&](std::string_view key) {
    for (const auto& entry : texts_at(&workspace, key)) {
      if (starts_with_components(manifest, directory / entry)) return true;
    }
    return false;
  };
  return holds("exclude") && !holds("members");
}

// How much of a manifest cargo takes: all of it, or only what a package inherits from it as its
// workspace root.
enum class Reading { whole, inherited };

class WorkspaceWalk {
 public:
  explicit WorkspaceWalk(const fs::path& tree) : judge_(tree) {}

  fs::path run(const fs::path& manifest) {
    const Table* own = manifest_table(manifest);
    const fs::path root = own ? workspace_root(manifest, *own) : manifest;
    enqueue(manifest, Reading::whole);
    enqueue(root, Reading::whole);
    while (!pending_.empty()) {
      const auto [next, reading] = pending_.front();
      pending_.pop_front();
      if (const Table* table = manifest_table(next)) follow(next, *table, reading);
    }
    fs::path lock_file = root.parent_path() / "Cargo.lock";
    // Only its being TOML matters: the workspace's manifests already name every file.
    read_toml(lock_file, kLockFile);
    return lock_file;
  }

 private:
  void enqueue(const fs::path& manifest, Reading reading) {
    auto [known, added] = readings_.try_emplace(manifest.native(), reading);
    if (!added) {
      if (known->second == Reading::whole || reading == Reading::inherited) return;
      known->second = reading;
    }
    pending_.emplace_back(manifest, reading);
  }

  // The manifests `table` makes cargo read next.
  void follow(const fs::path& manifest, const Table& table, Reading reading) {
    const fs::path directory = manifest.parent_path();
    const Table* workspace = table_at(&table, "workspace");
    std::vector<fs::path> named;
    add_entry_paths(table_at(workspace, "dependencies"), directory, named);
    if (reading == Reading::whole) {
      if (package_table(table) != nullptr) {
        for (std::string_view targets : kTargetDirectories) judge_.judge(cargo_join(directory, targets));
      }
      add_dependency_paths(&table, directory, named);
      if (const auto* targets = table_at(&table, "target")) {
        for (const auto& [name, target] : *targets) add_dependency_paths(as_table(target), directory, named);
      }
      if (const auto* patches = table_at(&table, "patch")) {
        for (const auto& [name, patch] : *patches) add_entry_paths(as_table(patch), directory, named);
      }
      add_entry_paths(table_at(&table, "replace"), directory, named);
      for (const auto& member : texts_at(workspace, "members")) {
        for (const auto& member_directory : member_directories(manifest, member, judge_, member_entries_left_)) {
          fs::path member_manifest = member_directory / "Cargo.toml";
          if (!excludes(*workspace, manifest, member_manifest)) named.push_back(std::move(member_manifest));
        }
      }
      // cargo walks these patterns too, only to compare what they match with the members.
      for (const auto& member : texts_at(workspace, "default-members")) {
        member_directories(manifest, member, judge_, member_entries_left_);
      }
      if (workspace == nullptr) {
        const fs::path root = workspace_root(manifest, table);
        if (root != manifest) enqueue(root, Reading::inherited);
      }
    }
    for (const auto& next : named) enqueue(next, Reading::whole);
  }

  // The workspace root cargo takes for the package of `manifest`; `manifest` itself when none.
  fs::path workspace_root(const fs::path& manifest, const Table& table) {
    if (table.find("workspace") != nullptr) return manifest;
    if (const auto* pointer = text_at(package_table(table), "workspace")) {
      return cargo_join(manifest.parent_path(), *pointer) / "Cargo.toml";
    }
    for (fs::path directory = manifest.parent_path(); directory != directory.root_path();) {
      directory = directory.parent_path();
      // cargo does not look above a packaged copy of a crate.
      if (directory.filename() == "package" && directory.parent_path().filename() == "target") break;
      const fs::path candidate = directory / "Cargo.toml";
      if (!cargo_sees(candidate)) continue;
      const Table* above = manifest_table(candidate);
      if (above == nullptr) continue;
      if (const auto* workspace = table_at(above, "workspace")) {
        if (!excludes(*workspace, candidate, manifest)) return candidate;
      } else if (const auto* pointer = text_at(package_table(*above), "workspace")) {
        return cargo_join(directory, *pointer) / "Cargo.toml";
      }
    }
    return manifest;
  }

  // The manifest at `path`, judged and read once; nullptr when there is none.
  const Table* manifest_table(const fs::path& path) {
    auto found = tables_.find(path.native());
    if (found == tables_.end()) found = tables_.emplace(path.native(), read_toml(path, kManifest)).first;
    return found->second ? &*found->second : nullptr;
  }

  // The file at `path`, judged, then read as cargo reads it; nothing when there is none.
  std::optional<Table> read_toml(const fs::path& path, const TomlFile& file) {
    const CargoPathEnd end = judge_.judge_file(path);
    if (!end.exists) return std::nullopt;
    std::string text;
    try {
      text = plugin_api::read_file_bytes(end.real, plugin_api::kConfigFileLimit);
    } catch (const plugin_api::Error& error) {
      throw plugin_api::Error(fmt::format("cargo is not run, because {} cannot be read ({}), {}",
                                          plugin_api::text::path_text(path), error.what(), file.unchecked));
    }
    try {
      return read_cargo_toml(text);
    } catch (const CargoTomlError& error) {
      throw plugin_api::Error(fmt::format("cargo is not run, because {} cannot be read as TOML (line {}, column {}), {}. {}",
                                          plugin_api::text::path_text(path), error.place.line, error.place.column,
                                          file.unchecked, file.remedy));
    }
  }

  CargoPathJudge judge_;
  std::unordered_map<std::string, std::optional<Table>> tables_;
  std::unordered_map<std::string, Reading> readings_;
  std::deque<std::pair<fs::path, Reading>> pending_;
  std::size_t member_entries_left_ = kMaxMemberEntries;
};

}  // namespace

fs::path check_workspace_files(const fs::path& manifest, const fs::path& tree) {
  return WorkspaceWalk(tree).run(manifest);
}

}  // namespace quorvix::plugin_rust
