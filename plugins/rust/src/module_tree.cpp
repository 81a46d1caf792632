/*
 * Builds the module graph of a workspace's member packages. For each target of a walked kind whose
 * crate root stays inside the tree, a TargetWalk adds a root record and then follows the file's
 * declarations: each `mod` adds a record and a Contains edge, and each `use` leaf or qualified
 * path adds a UseEntry. One FileFactsCache serves every walk and is read ahead over all target
 * roots first. Each target fills its own TargetScope, and library targets also leave their module
 * map and reexport table in CrateTables. Uses are resolved only after every package is walked, so
 * a use may name a crate that is walked later.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "file_facts.hpp"
#include "inside_root.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"

namespace quorvix::plugin_rust {

namespace {

namespace fs = std::filesystem;

// Far beyond any real crate; module ids spell out their whole path, so unbounded nesting
// would grow them quadratically.
constexpr std::size_t kMaxModuleDepth = 1000;

// Targets whose kind list holds none of these are never walked. The library list is the same
// without "bin", and only library targets enter CrateTables.
constexpr std::array<std::string_view, 6> kWalkedKinds{"lib", "bin", "rlib", "dylib", "cdylib", "proc-macro"};
constexpr std::array<std::string_view, 5> kLibraryKinds{"lib", "rlib", "dylib", "cdylib", "proc-macro"};

bool is_walked_kind(std::string_view kind) {
  return std::find(kWalkedKinds.begin(), kWalkedKinds.end(), kind) != kWalkedKinds.end();
}

bool is_library_kind(const CargoTarget& target) {
  return std::any_of(target.kind.begin(), target.kind.end(), [](const std::string& kind) {
    return std::find(kLibraryKinds.begin(), kLibraryKinds.end(), kind) != kLibraryKinds.end();
  });
}

// The first walked kind in the target's list names it in ids and labels, or "?" when the list has
// none.
std::string target_kind_label(const CargoTarget& target) {
  auto found = std::find_if(target.kind.begin(), target.kind.end(), is_walked_kind);
  return found == target.kind.end() ? "?" : *found;
}

// Labels records by crate. A library is labelled by the package name. A bin named like its package
// becomes "foo (bin)", and a bin foo-cli of package foo becomes "foo (bin foo-cli)".
std::string target_crate_label(const CargoPackage& package, const CargoTarget& target) {
  if (is_library_kind(target)) return package.name;
  if (target.name == package.name) return fmt::format("{} (bin)", package.name);
  return fmt::format("{} (bin {})", package.name, target.name);
}

// The walk of one package's targets: the graph being built and what every file adds to.
class TargetWalk {
 public:
  TargetWalk(ModuleGraph& graph, FileFactsCache& facts, std::unordered_set<std::string>& visited_files)
      : graph_(graph), facts_(facts), visited_files_(visited_files) {}

  void walk_target(const CargoPackage& package, const CargoTarget& target, TargetScope& scope) {
    const std::string kind_label = target_kind_label(target);
    // Every module id of the target starts with this root id, and the empty module path maps to it
    // so that a path naming the crate root finds it.
    root_id_ = fmt::format("mod:{}::{}:{}", package.id, kind_label, target.name);
    crate_label_ = target_crate_label(package, target);
    module_map_ = &scope.module_map;
    entries_ = &scope.use_entries;
    ModuleRecord root;
    root.id = root_id_;
    root.name = fmt::format("{} ({})", target.name, kind_label);
    root.path = target.src_path;
    root.file = target.src_path;
    root.crate_label = crate_label_;
    root.visibility = ModuleVisibility{ModuleVisibility::Kind::Public, ""};
    append_module(std::move(root), "crate:" + package.id);
    (*module_map_)[""] = root_id_;
    // The crate root is walked with an empty module path, and its own file key marks it visited.
    walk_file(target.src_path, FileRole::CrateRoot, visit_key(target.src_path), root_id_, {});
  }

 private:
  // Each record gets a Contains edge from its parent. first_record_ stores an index, not a
  // pointer, because `records` may reallocate, and try_emplace keeps the first record for an id.
  void append_module(ModuleRecord record, std::string parent_id) {
    record.is_module = true;
    graph_.edges.push_back(ModuleEdge{std::move(parent_id), record.id, std::nullopt, std::nullopt, ModuleEdgeKind::Contains});
    first_record_.try_emplace(record.id, graph_.records.size());
    graph_.records.push_back(std::move(record));
  }

  // `key` is the file's visit key, so a package walks a file once whatever its spelling and a
  // `#[path = "./a.rs"]` in a.rs ends there.
  void walk_file(const fs::path& file, FileRole role, const std::string& key, const std::string& module_id,
                 const ModulePath& module_path) {
    // The visit check comes first, so a file reached a second time adds no facts, entries or
    // modules.
    if (!visited_files_.insert(key).second) return;
    const FileFacts& facts = facts_.facts(file, role);
    const std::string file_text = plugin_api::text::path_text(file);
    // The module's record was appended before its file was walked; this gives it the file's line
    // count, items and path. An inline module keeps its declaring file.
    if (auto found = first_record_.find(module_id); found != first_record_.end()) {
      ModuleRecord& record = graph_.records[found->second];
      record.loc = facts.loc;
      record.items = facts.items;
      record.path = file_text;
      record.file = file;
    }
    // Qualified paths in the file's code become entries of the file's module, with no visibility
    // or line.
    for (const auto& segments : facts.qualified_paths) {
      entries_->push_back(UseEntry{module_id, module_path, segments, {}, std::nullopt, true, false});
    }
    walk_declarations(facts.declarations, module_id, module_path, file);
  }

  struct Frame {
    std::string module_id;
    ModulePath module_path;
  };

  // Inline modules open a frame and their EndOfModBody closes it, so deep nesting needs no deep
  // recursion.
  void walk_declarations(const std::vector<Declaration>& declarations, const std::string& module_id,
                         const ModulePath& module_path, const fs::path& file) {
    // Any declaration that is neither a use nor a mod ends the innermost inline module and pops
    // its frame.
    std::vector<Frame> frames{Frame{module_id, module_path}};
    for (const auto& declaration : declarations) {
      const Frame& frame = frames.back();
      if (const auto* use = std::get_if<UseDeclaration>(&declaration)) {
        for (const auto& leaf : use->leaves) {
          entries_->push_back(UseEntry{frame.module_id, frame.module_path, leaf.segments, use->visibility, use->line,
                                       false, leaf.glob});
        }
      } else if (const auto* mod = std::get_if<ModDeclaration>(&declaration)) {
        // A left-out module adds no record, no map entry and no walk.
        if (left_out(*mod)) continue;
        // The check is on the parent's depth, so a child that would sit at depth 1001 throws, with
        // the file named in the context.
        if (frame.module_path.size() == kMaxModuleDepth) {
          throw plugin_api::Error(fmt::format("modules nested deeper than {} levels", kMaxModuleDepth))
              .context(fmt::format("parsing {}", plugin_api::text::path_text(file)));
        }
        ModulePath child_path = frame.module_path;
        child_path.push_back(mod->name);
        std::string child_key = module_key(child_path);
        if (module_map_->contains(child_key)) {
          // A module path declared again (cfg alternatives with `#[path]`): the later
          // declaration becomes a module of its own, `name#2`, `name#3`, ..., whose files keep
          // their own nodes and edges, while paths that name the module find the first one.
          child_path.back() += fmt::format("#{}", ++redeclarations_[child_key] + 1);
          child_key = module_key(child_path);
        }
        // Example: the path a::b gives the id "<root id>::a::b".
        std::string child_id = fmt::format("{}::{}", root_id_, child_key);
        ModuleRecord record;
        record.id = child_id;
        record.name = mod->name;
        record.path = plugin_api::text::path_text(file);
        record.file = file;
        record.crate_label = crate_label_;
        record.visibility = mod->visibility;
        record.inline_start = mod->inline_start;
        append_module(std::move(record), frame.module_id);
        module_map_->emplace(std::move(child_key), child_id);
        // An inline module takes the declarations that follow it. A file module is walked through
        // walk_file, so recursion is bounded by kMaxModuleDepth. A module with neither adds only
        // its record.
        if (mod->inline_start) {
          frames.push_back(Frame{std::move(child_id), std::move(child_path)});
        } else if (mod->file) {
          walk_file(*mod->file, FileRole::Module, mod->file_key, child_id, child_path);
        }
      } else {
        frames.pop_back();
      }
    }
  }

  // A file walked already is no test file left out, and is not read again to tell.
  bool left_out(const ModDeclaration& mod) {
    // Only a module with a file can be left out, and that is decided by the file's facts read as a
    // module.
    return mod.file && !visited_files_.contains(mod.file_key) && facts_.facts(*mod.file, FileRole::Module).left_out;
  }

  ModuleGraph& graph_;
  FileFactsCache& facts_;
  std::unordered_set<std::string>& visited_files_;
  std::unordered_map<std::string, std::size_t> first_record_;
  // The count starts at zero, which is why the suffix adds one more.
  std::unordered_map<std::string, unsigned> redeclarations_;  // by module path key: later declarations seen
  std::string root_id_;
  std::string crate_label_;
  ModuleMap* module_map_ = nullptr;
  std::vector<UseEntry>* entries_ = nullptr;
};

bool has_walked_kind(const CargoTarget& target) {
  return std::any_of(target.kind.begin(), target.kind.end(), is_walked_kind);
}

// The package's dependencies by the names its source uses for them.
void extern_maps(const CargoMetadata& metadata, const CargoPackage& package, TargetScope& scope) {
  // With no resolve graph the package gets no extern names. Otherwise the first node whose id is
  // the package supplies every dependency name.
  if (!metadata.resolve || metadata.resolve->empty()) return;
  for (const auto& node : *metadata.resolve) {
    if (node.id != package.id) continue;
    for (const auto& dependency : node.deps) {
      scope.extern_crate_ids[dependency.name] = "crate:" + dependency.pkg;
      scope.extern_packages[dependency.name] = dependency.pkg;
    }
    return;
  }
}

}  // namespace

// Joins the segments with "::": {"a","b"} gives "a::b", and an empty path gives "".
std::string module_key(const ModulePath& path) { return fmt::format("{}", fmt::join(path, "::")); }

void build_module_graph(const CargoMetadata& metadata, const fs::path& root, bool skip_tests, ModuleGraph& graph,
                        const std::function<void(const plugin_api::ParsedFile&)>& parsed_file) {
  // Only packages listed as workspace members are walked. Dependencies appear only through extern
  // maps.
  std::unordered_set<std::string> members(metadata.workspace_members.begin(), metadata.workspace_members.end());
  const fs::path walk_root = real_root(root);
  // A crate root that leads out of the tree (`[lib] path = "/elsewhere.rs"`, a link) is a
  // missing file: its target is passed over and nothing outside is read.
  auto is_walked = [&](const CargoTarget& target) {
    return has_walked_kind(target) && !leads_outside(target.src_path, walk_root);
  };
  FileFactsCache facts(walk_root, skip_tests, parsed_file);
  std::vector<fs::path> target_roots;
  for (const auto& package : metadata.packages) {
    if (!members.contains(package.id)) continue;
    for (const auto& target : package.targets) {
      if (is_walked(target)) target_roots.emplace_back(target.src_path);
    }
  }
  // Every crate root is handed over before any walk begins.
  facts.read_ahead(target_roots);
  CrateTables crates;
  std::vector<TargetScope> scopes;
  for (const auto& package : metadata.packages) {
    if (!members.contains(package.id)) continue;
    TargetScope externs;
    extern_maps(metadata, package, externs);
    // The visited set is shared by a package's targets, so a file walked for an earlier target
    // adds nothing to a later one.
    std::unordered_set<std::string> visited_files;
    for (const auto& target : package.targets) {
      if (!is_walked(target)) continue;
      TargetScope scope;
      TargetWalk walk(graph, facts, visited_files);
      // An error thrown during the walk gets the package's name as context.
      plugin_api::with_context(fmt::format("processing package {}", package.name),
                               [&] { walk.walk_target(package, target, scope); });
      if (is_library_kind(target)) {
        crates[package.id] = LibraryTables{scope.module_map, build_reexport_table(scope.use_entries)};
      }
      // The extern maps are computed once per package and copied into each target's scope after
      // its walk.
      scope.extern_crate_ids = externs.extern_crate_ids;
      scope.extern_packages = externs.extern_packages;
      scopes.push_back(std::move(scope));
    }
  }
  // Resolution waits until every library's tables are in CrateTables.
  for (const auto& scope : scopes) resolve_target_uses(scope, crates, graph);
}

}  // namespace quorvix::plugin_rust
