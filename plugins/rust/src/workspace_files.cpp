#include "workspace_files.hpp"

#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "cargo_path.hpp"
#include "member_globs.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kDependencyTables{
    "dependencies", "dev-dependencies", "dev_dependencies", "build-dependencies", "build_dependencies"};

const toml::table* table_at(const toml::table* table, std::string_view key) {
  return table ? table->get_as<toml::table>(key) : nullptr;
}

const std::string* text_at(const toml::table* table, std::string_view key) {
  const auto* value = table ? table->get_as<std::string>(key) : nullptr;
  return value ? &value->get() : nullptr;
}

std::vector<std::string> texts_at(const toml::table* table, std::string_view key) {
  std::vector<std::string> texts;
  const auto* array = table ? table->get_as<toml::array>(key) : nullptr;
  if (array == nullptr) return texts;
  for (const auto& element : *array) {
    if (const auto* text = element.as_string()) texts.push_back(text->get());
  }
  return texts;
}

// The `path` of each dependency-like entry of `table`.
void add_entry_paths(const toml::table* table, const fs::path& directory, std::vector<fs::path>& manifests) {
  if (table == nullptr) return;
  for (const auto& [name, entry] : *table) {
    if (const auto* path = text_at(entry.as_table(), "path")) manifests.push_back(cargo_join(directory, *path) / "Cargo.toml");
  }
}

void add_dependency_paths(const toml::table* table, const fs::path& directory, std::vector<fs::path>& manifests) {
  for (std::string_view name : kDependencyTables) add_entry_paths(table_at(table, name), directory, manifests);
}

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
bool excludes(const toml::table& workspace, const fs::path& workspace_manifest, const fs::path& manifest) {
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
    const toml::table* own = manifest_table(manifest);
    const fs::path root = own ? workspace_root(manifest, *own) : manifest;
    enqueue(manifest, Reading::whole);
    enqueue(root, Reading::whole);
    while (!pending_.empty()) {
      const auto [next, reading] = pending_.front();
      pending_.pop_front();
      if (const toml::table* table = manifest_table(next)) follow(next, *table, reading);
    }
    fs::path lock_file = root.parent_path() / "Cargo.lock";
    judge_.judge_file(lock_file);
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
  void follow(const fs::path& manifest, const toml::table& table, Reading reading) {
    const fs::path directory = manifest.parent_path();
    const toml::table* workspace = table.get_as<toml::table>("workspace");
    std::vector<fs::path> named;
    add_entry_paths(table_at(workspace, "dependencies"), directory, named);
    if (reading == Reading::whole) {
      add_dependency_paths(&table, directory, named);
      if (const auto* targets = table.get_as<toml::table>("target")) {
        for (const auto& [name, target] : *targets) add_dependency_paths(target.as_table(), directory, named);
      }
      if (const auto* patches = table.get_as<toml::table>("patch")) {
        for (const auto& [name, patch] : *patches) add_entry_paths(patch.as_table(), directory, named);
      }
      add_entry_paths(table.get_as<toml::table>("replace"), directory, named);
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
  fs::path workspace_root(const fs::path& manifest, const toml::table& table) {
    if (table.contains("workspace")) return manifest;
    if (const auto* pointer = text_at(table_at(&table, "package"), "workspace")) {
      return cargo_join(manifest.parent_path(), *pointer) / "Cargo.toml";
    }
    for (fs::path directory = manifest.parent_path(); directory != directory.root_path();) {
      directory = directory.parent_path();
      // cargo does not look above a packaged copy of a crate.
      if (directory.filename() == "package" && directory.parent_path().filename() == "target") break;
      const fs::path candidate = directory / "Cargo.toml";
      const toml::table* above = manifest_table(candidate);
      if (above == nullptr) continue;
      if (const auto* workspace = above->get_as<toml::table>("workspace")) {
        if (!excludes(*workspace, candidate, manifest)) return candidate;
      } else if (const auto* pointer = text_at(table_at(above, "package"), "workspace")) {
        return cargo_join(directory, *pointer) / "Cargo.toml";
      }
    }
    return manifest;
  }

  // The manifest at `path`, judged and read once; nullptr when there is none.
  const toml::table* manifest_table(const fs::path& path) {
    auto found = tables_.find(path.native());
    if (found == tables_.end()) found = tables_.emplace(path.native(), read_manifest(path)).first;
    return found->second ? &*found->second : nullptr;
  }

  std::optional<toml::table> read_manifest(const fs::path& path) {
    const CargoPathEnd end = judge_.judge_file(path);
    if (!end.exists) return std::nullopt;
    std::string text;
    try {
      text = plugin_api::read_file_bytes(end.real, plugin_api::kConfigFileLimit);
    } catch (const plugin_api::Error& error) {
      throw plugin_api::Error(fmt::format(
          "cargo is not run, because {} cannot be read ({}), so the files it names cannot be checked before cargo "
          "opens them. Make it readable",
          plugin_api::text::path_text(path), error.what()));
    }
    try {
      return toml::parse(text);
    } catch (const toml::parse_error& error) {
      // The parser's own message may quote the text, which need not be a manifest at all.
      throw plugin_api::Error(fmt::format(
          "cargo is not run, because {} cannot be read as TOML 1.0 (line {}, column {}), so the files it names "
          "cannot be checked before cargo opens them. Write it in TOML 1.0, which cargo reads too",
          plugin_api::text::path_text(path), error.source().begin.line, error.source().begin.column));
    }
  }

  CargoPathJudge judge_;
  std::unordered_map<std::string, std::optional<toml::table>> tables_;
  std::unordered_map<std::string, Reading> readings_;
  std::deque<std::pair<fs::path, Reading>> pending_;
  std::size_t member_entries_left_ = kMaxMemberEntries;
};

}  // namespace

fs::path check_workspace_files(const fs::path& manifest, const fs::path& tree) {
  return WorkspaceWalk(tree).run(manifest);
}

}  // namespace quorvix::plugin_rust
