#include "workspace_files.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cargo_file_reader.hpp"
#include "cargo_path.hpp"
#include "manifest_facts.hpp"
#include "member_globs.hpp"
#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

// The directories cargo lists to find a package's targets; the names it finds there it shows in
// its hints ("a bin with a similar name exists").
constexpr std::array<std::string_view, 4> kTargetDirectories{"src/bin", "examples", "tests", "benches"};

void add_manifests(const std::vector<std::string>& paths, const fs::path& directory, std::vector<fs::path>& manifests) {
  for (const auto& path : paths) manifests.push_back(cargo_join(directory, path) / "Cargo.toml");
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
bool excludes(const ManifestFacts& workspace, const fs::path& workspace_manifest, const fs::path& manifest) {
  const fs::path directory = workspace_manifest.parent_path();
  auto holds = [&](const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
      if (starts_with_components(manifest, directory / entry)) return true;
    }
    return false;
  };
  return holds(workspace.exclude) && !holds(workspace.members);
}

// How much of a manifest cargo takes: all of it, or only what a package inherits from it as its
// workspace root.
enum class Reading { whole, inherited };

class WorkspaceWalk {
 public:
  WorkspaceWalk(CargoPathJudge& judge, CargoFileReader& reader) : judge_(judge), reader_(reader) {}

  // The workspace root cargo takes for the package of `manifest`; `manifest` itself when none.
  fs::path root_of(const fs::path& manifest) {
    const ManifestFacts* own = facts_of(manifest);
    return own ? workspace_root(manifest, *own) : manifest;
  }

  // Walks every file cargo reads for `manifest`; returns the Cargo.lock of its workspace root.
  fs::path run(const fs::path& manifest) {
    const fs::path root = root_of(manifest);
    enqueue(manifest, Reading::whole);
    enqueue(root, Reading::whole);
    while (!pending_.empty()) {
      const auto [next, reading] = pending_.front();
      pending_.pop_front();
      if (const ManifestFacts* facts = facts_of(next)) follow(next, *facts, reading);
    }
    fs::path lock_file = root.parent_path() / "Cargo.lock";
    // Only its being TOML matters: the workspace's manifests already name every file.
    reader_.read(lock_file, judge_.judge_file(lock_file), kLockFile);
    return lock_file;
  }

  // The manifest at `path`, judged and read once; nullptr when there is none.
  const ManifestFacts* facts_of(const fs::path& path) {
    auto found = facts_.find(path.native());
    if (found == facts_.end()) {
      found = facts_.emplace(path.native(), reader_.read(path, judge_.judge_file(path), kManifest)).first;
    }
    return found->second;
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

  // The manifests `facts` make cargo read next.
  void follow(const fs::path& manifest, const ManifestFacts& facts, Reading reading) {
    const fs::path directory = manifest.parent_path();
    std::vector<fs::path> named;
    add_manifests(facts.workspace_dependency_paths, directory, named);
    if (reading == Reading::whole) {
      if (facts.has_package) {
        for (std::string_view targets : kTargetDirectories) judge_.judge(cargo_join(directory, targets));
      }
      add_manifests(facts.package_paths, directory, named);
      for (const auto& member : facts.members) {
        for (const auto& member_directory : member_directories(manifest, member, judge_, member_entries_left_)) {
          fs::path member_manifest = member_directory / "Cargo.toml";
          if (!excludes(facts, manifest, member_manifest)) named.push_back(std::move(member_manifest));
        }
      }
      // cargo walks these patterns too, only to compare what they match with the members.
      for (const auto& member : facts.default_members) {
        member_directories(manifest, member, judge_, member_entries_left_);
      }
      if (!facts.has_workspace) {
        const fs::path root = workspace_root(manifest, facts);
        if (root != manifest) enqueue(root, Reading::inherited);
      }
    }
    for (const auto& next : named) enqueue(next, Reading::whole);
  }

  fs::path workspace_root(const fs::path& manifest, const ManifestFacts& facts) {
    if (facts.has_workspace) return manifest;
    if (facts.package_workspace) return cargo_join(manifest.parent_path(), *facts.package_workspace) / "Cargo.toml";
    for (fs::path directory = manifest.parent_path(); directory != directory.root_path();) {
      directory = directory.parent_path();
      // cargo does not look above a packaged copy of a crate.
      if (directory.filename() == "package" && directory.parent_path().filename() == "target") break;
      const fs::path candidate = directory / "Cargo.toml";
      if (!cargo_sees(candidate)) continue;
      const ManifestFacts* above = facts_of(candidate);
      if (above == nullptr) continue;
      if (above->has_workspace) {
        if (!excludes(*above, candidate, manifest)) return candidate;
      } else if (above->package_workspace) {
        return cargo_join(directory, *above->package_workspace) / "Cargo.toml";
      }
    }
    return manifest;
  }

  CargoPathJudge& judge_;
  CargoFileReader& reader_;
  std::unordered_map<std::string, const ManifestFacts*> facts_;
  std::unordered_map<std::string, Reading> readings_;
  std::deque<std::pair<fs::path, Reading>> pending_;
  std::size_t member_entries_left_ = kMaxMemberEntries;
};

// Where links chosen by the pull request may lead: within its checkout; without a `.git` to show
// the checkout, within the workspace whose member the tree is, or else within the tree. The
// workspace root is found with the tree as the boundary, so nothing is judged more leniently to
// find it; where that fails, the walk with the tree as the boundary reports why.
LinkBoundary link_boundary(const fs::path& manifest, const fs::path& tree) {
  const LinkBoundary within_tree{tree, "the analysed tree"};
  if (auto checkout = plugin_api::repository_checkout_of(tree)) return {std::move(*checkout), "the checkout"};
  try {
    CargoFileReader reader(tree);
    CargoPathJudge judge(within_tree);
    WorkspaceWalk walk(judge, reader);
    const fs::path root = walk.root_of(manifest);
    const ManifestFacts* facts = walk.facts_of(root);
    if (facts == nullptr || !facts->has_workspace) return within_tree;
    const fs::path directory = judge.judge(root.parent_path()).real;
    if (directory != tree && plugin_api::lies_under(tree, directory)) return {directory, "the workspace"};
  } catch (const plugin_api::Error&) {
  }
  return within_tree;
}

}  // namespace

// The files within the boundary reached by plain paths are the user's own project, whose words
// cargo's explanation keeps (a dependency a sibling member names, say); only the words of files
// beyond it or reached through a link are hidden.
WorkspaceFiles check_workspace_files(const fs::path& manifest, const fs::path& tree) {
  LinkBoundary boundary = link_boundary(manifest, tree);
  CargoFileReader reader(boundary.directory);
  CargoPathJudge judge(std::move(boundary));
  fs::path lock_file = WorkspaceWalk(judge, reader).run(manifest);
  return {std::move(lock_file), reader.outside_strings().strings()};
}

}  // namespace quorvix::plugin_rust
