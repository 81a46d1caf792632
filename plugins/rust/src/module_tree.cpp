#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"
#include "quorvix/rust_syntax/items.hpp"
#include "quorvix/rust_syntax/parse.hpp"
#include "quorvix/rust_syntax/paths.hpp"

namespace quorvix::plugin_rust {

namespace {

namespace fs = std::filesystem;
using rust_syntax::Item;
using rust_syntax::ItemKind;

// Far beyond any real crate; module ids spell out their whole path, so unbounded nesting
// would grow them quadratically.
constexpr std::size_t kMaxModuleDepth = 1000;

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

std::string target_kind_label(const CargoTarget& target) {
  auto found = std::find_if(target.kind.begin(), target.kind.end(), is_walked_kind);
  return found == target.kind.end() ? "?" : *found;
}

std::string target_crate_label(const CargoPackage& package, const CargoTarget& target) {
  if (is_library_kind(target)) return package.name;
  if (target.name == package.name) return fmt::format("{} (bin)", package.name);
  return fmt::format("{} (bin {})", package.name, target.name);
}

std::uint32_t item_weight(ItemKind kind) {
  switch (kind) {
    case ItemKind::ExternCrate:
    case ItemKind::ForeignMod:
    case ItemKind::Use:
    case ItemKind::Other:
      return 0;
    default:
      return 1;
  }
}

ModuleVisibility mod_visibility(const Item& item, std::string_view source) {
  rust_syntax::Visibility written = rust_syntax::item_visibility(item, source);
  if (written.kind == rust_syntax::Visibility::Kind::Public) return {ModuleVisibility::Kind::Public, ""};
  if (written.kind == rust_syntax::Visibility::Kind::Inherited) return {ModuleVisibility::Kind::Private, ""};
  std::string path = fmt::format("{}", fmt::join(written.path, "::"));
  if (path == "crate") return {ModuleVisibility::Kind::Crate, ""};
  if (path == "super") return {ModuleVisibility::Kind::Super, ""};
  if (path == "self") return {ModuleVisibility::Kind::Private, ""};
  return {ModuleVisibility::Kind::Restricted, path};
}

std::uint32_t count_lines(std::string_view text) {
  auto feeds = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

bool has_metadata(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::status(path, error));
}

bool is_within(const fs::path& path, const fs::path& root) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return false;
  auto [root_end, ignored] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return root_end == root.end();
}

// The walk of one package's targets: the graph being built and what every file adds to.
class TargetWalk {
 public:
  TargetWalk(ModuleGraph& graph, const fs::path& root, bool skip_tests, std::unordered_set<std::string>& visited_files)
      : graph_(graph), root_(root), skip_tests_(skip_tests), visited_files_(visited_files) {}

  void walk_target(const CargoPackage& package, const CargoTarget& target, TargetScope& scope) {
    const std::string kind_label = target_kind_label(target);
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
    parse_module_file(target.src_path, root_id_, {});
  }

 private:
  void append_module(ModuleRecord record, std::string parent_id) {
    record.is_module = true;
    graph_.edges.push_back(ModuleEdge{std::move(parent_id), record.id, std::nullopt, std::nullopt, ModuleEdgeKind::Contains});
    first_record_.try_emplace(record.id, graph_.records.size());
    graph_.records.push_back(std::move(record));
  }

  // The canonical path keys the visit, so `#[path]` spellings of one file (`./a.rs`) end a cycle.
  bool first_visit(const fs::path& file) {
    std::error_code error;
    fs::path real = fs::canonical(file, error);
    return visited_files_.insert(plugin_api::text::path_text(error ? file : real)).second;
  }

  void parse_module_file(const fs::path& file, const std::string& module_id, const ModulePath& module_path) {
    if (!first_visit(file)) return;
    const std::string file_text = plugin_api::text::path_text(file);
    std::string bytes = plugin_api::with_context(fmt::format("reading {}", file_text),
                                                 [&] { return plugin_api::read_utf8_file(file, plugin_api::kSourceFileLimit); });
    rust_syntax::ParsedSource parsed =
        plugin_api::with_context(fmt::format("parsing {}", file_text), [&] { return rust_syntax::parse_rust(bytes); });
    std::vector<Item> items = rust_syntax::module_items(parsed.tree.get_root(), parsed.text);

    std::uint32_t weight = 0;
    for (const auto& item : items) weight += item_weight(item.kind);
    if (auto found = first_record_.find(module_id); found != first_record_.end()) {
      ModuleRecord& record = graph_.records[found->second];
      record.loc = count_lines(parsed.text);
      record.items = weight;
      record.path = file_text;
      record.file = file;
    }

    std::set<std::vector<std::string>> paths;
    auto record_path = [&](rust_syntax::Segments segments) { paths.insert(std::move(segments)); };
    for (const auto& item : items) {
      if (skip_tests_ && rust_syntax::is_test_only_item(item, parsed.text)) continue;
      for (const auto& attribute : item.attributes) rust_syntax::visit_qualified_paths(attribute.node, parsed.text, record_path);
      rust_syntax::visit_qualified_paths(item.node, parsed.text, record_path);
    }
    for (const auto& segments : paths) {
      entries_->push_back(UseEntry{module_id, module_path, segments, {}, std::nullopt, true, false});
    }
    walk_module_tree(std::move(items), module_id, module_path, file, parsed.text);
  }

  struct Frame {
    std::vector<Item> items;
    std::size_t next = 0;
    std::string module_id;
    ModulePath module_path;
  };

  // Inline modules are walked with an explicit stack, so deep nesting needs no deep recursion.
  void walk_module_tree(std::vector<Item> items, const std::string& module_id, const ModulePath& module_path,
                        const fs::path& file, std::string_view source) {
    std::vector<Frame> frames;
    frames.push_back(Frame{std::move(items), 0, module_id, module_path});
    while (!frames.empty()) {
      Frame& frame = frames.back();
      if (frame.next == frame.items.size()) {
        frames.pop_back();
        continue;
      }
      const Item item = frame.items[frame.next++];
      if (skip_tests_ && rust_syntax::is_test_only_item(item, source)) continue;
      if (item.kind == ItemKind::Use) {
        add_use_entries(item, frame.module_id, frame.module_path, source);
      } else if (item.kind == ItemKind::Mod) {
        if (frame.module_path.size() == kMaxModuleDepth) {
          throw plugin_api::Error(fmt::format("modules nested deeper than {} levels", kMaxModuleDepth))
              .context(fmt::format("parsing {}", plugin_api::text::path_text(file)));
        }
        ModulePath child_path = frame.module_path;
        child_path.emplace_back(rust_syntax::item_name(item, source));
        std::string child_id = fmt::format("{}::{}", root_id_, fmt::join(child_path, "::"));
        ModuleRecord record;
        record.id = child_id;
        record.name = child_path.back();
        record.path = plugin_api::text::path_text(file);
        record.file = file;
        record.crate_label = crate_label_;
        record.visibility = mod_visibility(item, source);
        auto body = rust_syntax::mod_body(item);
        if (body) record.inline_start = item.first_row + 1;
        append_module(std::move(record), frame.module_id);
        (*module_map_)[module_key(child_path)] = child_id;
        if (body) {
          frames.push_back(Frame{rust_syntax::module_items(*body, source), 0, child_id, std::move(child_path)});
        } else if (auto child_file = module_file(item, child_path.back(), file, source)) {
          parse_module_file(*child_file, child_id, child_path);
        }
      }
    }
  }

  void add_use_entries(const Item& item, const std::string& module_id, const ModulePath& module_path,
                       std::string_view source) {
    auto tree = rust_syntax::use_tree_of(item.node);
    if (!tree) return;
    ModuleVisibility visibility = mod_visibility(item, source);
    for (auto& leaf : rust_syntax::flatten_use_tree(*tree, source)) {
      entries_->push_back(
          UseEntry{module_id, module_path, std::move(leaf.segments), visibility, item.first_row + 1, false, leaf.glob});
    }
  }

  // The file of `mod name;` declared in `file`: the first `#[path = "..."]` decides, and a
  // path that leaves the analysed root counts as missing, so nothing outside it is read.
  std::optional<fs::path> module_file(const Item& item, const std::string& name, const fs::path& file,
                                      std::string_view source) const {
    for (const auto& attribute : item.attributes) {
      if (attribute.path != std::vector<std::string>{"path"} || !attribute.value) continue;
      auto value = rust_syntax::string_literal_value(*attribute.value, source);
      if (!value) continue;
      fs::path candidate = file.parent_path() / *value;
      if (has_metadata(candidate) && is_within(candidate, root_)) return candidate;
      return std::nullopt;
    }
    fs::path directory = file.parent_path();
    std::string stem = file.stem().string();
    if (directory.empty() || stem.empty() || !plugin_api::text::is_valid_utf8(stem)) return std::nullopt;
    fs::path base = (stem == "main" || stem == "lib" || stem == "mod") ? directory : directory / stem;
    for (fs::path candidate : {base / (name + ".rs"), base / name / "mod.rs"}) {
      if (has_metadata(candidate)) return candidate;
    }
    return std::nullopt;
  }

  ModuleGraph& graph_;
  const fs::path& root_;
  bool skip_tests_;
  std::unordered_set<std::string>& visited_files_;
  std::unordered_map<std::string, std::size_t> first_record_;
  std::string root_id_;
  std::string crate_label_;
  ModuleMap* module_map_ = nullptr;
  std::vector<UseEntry>* entries_ = nullptr;
};

// The package's dependencies by the names its source uses for them.
void extern_maps(const CargoMetadata& metadata, const CargoPackage& package, TargetScope& scope) {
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

std::string module_key(const ModulePath& path) { return fmt::format("{}", fmt::join(path, "::")); }

void build_module_graph(const CargoMetadata& metadata, const fs::path& root, bool skip_tests, ModuleGraph& graph) {
  std::unordered_set<std::string> members(metadata.workspace_members.begin(), metadata.workspace_members.end());
  std::error_code error;
  const fs::path real_root = fs::weakly_canonical(root, error);
  CrateTables crates;
  std::vector<TargetScope> scopes;
  for (const auto& package : metadata.packages) {
    if (!members.contains(package.id)) continue;
    TargetScope externs;
    extern_maps(metadata, package, externs);
    std::unordered_set<std::string> visited_files;
    for (const auto& target : package.targets) {
      if (std::none_of(target.kind.begin(), target.kind.end(), is_walked_kind)) continue;
      TargetScope scope;
      TargetWalk walk(graph, error ? root : real_root, skip_tests, visited_files);
      plugin_api::with_context(fmt::format("processing package {}", package.name),
                               [&] { walk.walk_target(package, target, scope); });
      if (is_library_kind(target)) {
        crates[package.id] = LibraryTables{scope.module_map, build_reexport_table(scope.use_entries)};
      }
      scope.extern_crate_ids = externs.extern_crate_ids;
      scope.extern_packages = externs.extern_packages;
      scopes.push_back(std::move(scope));
    }
  }
  for (const auto& scope : scopes) resolve_target_uses(scope, crates, graph);
}

}  // namespace quorvix::plugin_rust
