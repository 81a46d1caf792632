#include "workspace_files.hpp"

#include <fnmatch.h>

#include <array>
#include <deque>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "inside_root.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kDependencyTables{
    "dependencies", "dev-dependencies", "dev_dependencies", "build-dependencies", "build_dependencies"};

void refuse_if_outside(const fs::path& path, const fs::path& root) {
  if (!leads_outside(path, root)) return;
  throw plugin_api::Error(fmt::format(
      "cargo is not run, because {} leads out of the analysed tree {} (through `..`, an absolute path or a link), "
      "and cargo would read or write it there. Keep every manifest, workspace member and Cargo.lock of the "
      "workspace inside the tree",
      plugin_api::text::path_text(path.lexically_normal()), plugin_api::text::path_text(root)));
}

// The `path` of each dependency-like entry of `table`.
void add_entry_paths(const toml::table* table, const fs::path& base, std::vector<fs::path>& directories) {
  if (table == nullptr) return;
  for (const auto& [name, entry] : *table) {
    const toml::table* fields = entry.as_table();
    const auto* path = fields ? fields->get_as<std::string>("path") : nullptr;
    if (path) directories.push_back(base / path->get());
  }
}

void add_dependency_paths(const toml::table* table, const fs::path& base, std::vector<fs::path>& directories) {
  if (table == nullptr) return;
  for (std::string_view name : kDependencyTables) add_entry_paths(table->get_as<toml::table>(name), base, directories);
}

// The entries of `directories` whose names match one component pattern; `**` stands for any
// depth, as in cargo's member globs. Links are listed, not entered: each is checked as a member.
std::vector<fs::path> matching_entries(const std::vector<fs::path>& directories, const std::string& pattern,
                                       const fs::path& root) {
  std::vector<fs::path> found;
  for (const auto& directory : directories) {
    refuse_if_outside(directory, root);
    std::error_code error;
    if (pattern == "**") {
      found.push_back(directory);
      for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        found.push_back(it->path());
      }
      continue;
    }
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
      if (::fnmatch(pattern.c_str(), it->path().filename().c_str(), 0) == 0) found.push_back(it->path());
    }
  }
  return found;
}

// The member directories that a `workspace.members` entry names, its glob components expanded.
std::vector<fs::path> member_directories(const fs::path& base, const std::string& member, const fs::path& root) {
  std::vector<fs::path> directories{base};
  for (const auto& component : fs::path(member)) {
    const std::string text = component.string();
    if (text.find_first_of("*?[") == std::string::npos) {
      for (auto& directory : directories) directory /= component;
    } else {
      directories = matching_entries(directories, text, root);
    }
  }
  return directories;
}

// The directories of the manifests that `manifest` makes cargo read next.
std::vector<fs::path> named_directories(const toml::table& manifest, const fs::path& base, const fs::path& root) {
  std::vector<fs::path> directories;
  add_dependency_paths(&manifest, base, directories);
  if (const auto* targets = manifest.get_as<toml::table>("target")) {
    for (const auto& [name, target] : *targets) add_dependency_paths(target.as_table(), base, directories);
  }
  if (const auto* patches = manifest.get_as<toml::table>("patch")) {
    for (const auto& [name, patch] : *patches) add_entry_paths(patch.as_table(), base, directories);
  }
  add_entry_paths(manifest.get_as<toml::table>("replace"), base, directories);
  if (const auto* workspace = manifest.get_as<toml::table>("workspace")) {
    add_entry_paths(workspace->get_as<toml::table>("dependencies"), base, directories);
    if (const auto* members = workspace->get_as<toml::array>("members")) {
      for (const auto& member : *members) {
        if (const auto* text = member.as_string()) {
          for (auto& directory : member_directories(base, text->get(), root)) directories.push_back(std::move(directory));
        }
      }
    }
  }
  if (const auto* package = manifest.get_as<toml::table>("package")) {
    if (const auto* workspace = package->get_as<std::string>("workspace")) directories.push_back(base / workspace->get());
  }
  return directories;
}

}  // namespace

void refuse_workspace_files_outside(const fs::path& root) {
  refuse_if_outside(root / "Cargo.lock", root);
  std::deque<fs::path> pending{root / "Cargo.toml"};
  std::unordered_set<std::string> seen;
  while (!pending.empty()) {
    const fs::path manifest = std::move(pending.front());
    pending.pop_front();
    refuse_if_outside(manifest, root);
    std::error_code error;
    const fs::path real = fs::canonical(manifest, error);
    if (error || !seen.insert(real.native()).second) continue;
    // A manifest that cannot be read or parsed is cargo's to report: it lies inside the tree.
    auto text = plugin_api::read_file_if_regular(real, plugin_api::kConfigFileLimit);
    if (!text) continue;
    toml::table parsed;
    try {
      parsed = toml::parse(*text);
    } catch (const toml::parse_error&) {
      continue;
    }
    for (const auto& directory : named_directories(parsed, manifest.parent_path(), root)) {
      pending.push_back(directory / "Cargo.toml");
    }
  }
}

}  // namespace quorvix::plugin_rust
