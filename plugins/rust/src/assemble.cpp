/*
 * Projects the module graph onto files. Module records become file nodes keyed by their path,
 * external crate records become `ext:` nodes, and workspace crate records stand in for their root
 * file. Edges are then rewritten through that id mapping, and self-loops and repeated (source,
 * target, kind) triples are dropped. An external node is kept only when some edge reaches it.
 * Nodes are sorted by id and edges by (source, target, kind), so the output order does not follow
 * record or hash order.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"

namespace quorvix::plugin_rust {

namespace {

// Indexed by the ModuleEdgeKind value, whose enumerators run from 0 to 3 in this order.
constexpr std::array<std::string_view, 4> kEdgeKindNames{"contains", "uses", "reexports", "super"};

std::string_view edge_kind_name(ModuleEdgeKind kind) { return kEdgeKindNames[static_cast<std::size_t>(kind)]; }

// Module attributes onto a file node; each one the record carries replaces the node's.
void write_module_attributes(const ModuleRecord& record, plugin_api::AttrMap& attributes) {
  if (record.visibility) attributes["visibility"] = record.visibility->text();
  if (record.loc) attributes["loc"] = static_cast<std::int64_t>(*record.loc);
  if (record.items) attributes["items"] = static_cast<std::int64_t>(*record.items);
  if (record.crate_label) attributes["crate"] = *record.crate_label;
}

// Each crate's root file: the first target root, replaced by a later library root.
std::unordered_map<std::string, std::string> crate_roots(const ModuleGraph& graph,
                                                         const std::unordered_map<std::string, const ModuleRecord*>& by_id) {
  std::unordered_map<std::string, std::string> roots;
  for (const auto& edge : graph.edges) {
    if (edge.kind != ModuleEdgeKind::Contains) continue;
    auto source = by_id.find(edge.source);
    auto target = by_id.find(edge.target);
    if (source == by_id.end() || target == by_id.end()) continue;
    // Only a Contains edge from a crate record to a module record that has a path marks a target
    // root.
    if (source->second->is_module || !target->second->is_module || target->second->path.empty()) continue;
    auto [root, inserted] = roots.try_emplace(edge.source, target->second->path);
    // For a package whose roots come as main.rs then lib.rs the result is lib.rs, and lib.rs then
    // main.rs also keeps lib.rs.
    if (!inserted && target->second->path.ends_with("lib.rs")) root->second = target->second->path;
  }
  return roots;
}

}  // namespace

std::string ModuleVisibility::text() const {
  switch (kind) {
    case Kind::Public:
      return "public";
    case Kind::Crate:
      return "crate";
    case Kind::Super:
      return "super";
    case Kind::Private:
      return "private";
    case Kind::Restricted:
      break;
  }
  // Restricted breaks out of the switch and returns its written path.
  return path;
}

void package_crate_records(const CargoMetadata& metadata, ModuleGraph& graph) {
  std::unordered_set<std::string> members(metadata.workspace_members.begin(), metadata.workspace_members.end());
  for (const auto& package : metadata.packages) {
    ModuleRecord record;
    // Crate ids are `crate:` plus the package id, the same form that TargetScope's
    // extern_crate_ids hold.
    record.id = "crate:" + package.id;
    record.name = package.name;
    record.path = package.manifest_path;
    record.version = package.version;
    // Only packages outside workspace_members are marked; members leave external unset, which
    // assemble_file_graph reads as false.
    if (!members.contains(package.id)) record.external = true;
    graph.records.push_back(std::move(record));
  }
}

plugin_api::Graph assemble_file_graph(const ModuleGraph& graph) {
  std::unordered_map<std::string, const ModuleRecord*> by_id;
  // The pointers stay valid because graph.records is not changed here; a later record with a
  // repeated id replaces an earlier one in the map.
  for (const auto& record : graph.records) by_id[record.id] = &record;
  const auto roots = crate_roots(graph, by_id);

  std::unordered_map<std::string, std::string> node_of;
  std::vector<plugin_api::Node> files;
  plugin_api::FilePaths file_paths;
  std::unordered_map<std::string, std::size_t> file_index;
  std::vector<plugin_api::Node> externals;
  std::unordered_map<std::string, std::size_t> external_index;
  for (const auto& record : graph.records) {
    if (record.is_module) {
      node_of[record.id] = record.path;
      // Several module records can share one file, and the first record seen creates its node.
      auto [found, created] = file_index.try_emplace(record.path, files.size());
      if (created) {
        plugin_api::Node node;
        node.id = record.path;
        node.kind = "file";
        node.name = plugin_api::text::path_text(std::filesystem::path(record.path).filename());
        // A path with no file-name part gives an empty name, so the record's own name is used.
        if (node.name.empty()) node.name = record.name;
        write_module_attributes(record, node.attributes);
        file_paths.emplace(node.id, record.file);
        files.push_back(std::move(node));
      } else if (!record.inline_start) {
        write_module_attributes(record, files[found->second].attributes);
      }
    } else if (record.external.value_or(false)) {
      // Externals are keyed by crate name, so two versions of one crate share a node that holds
      // the first record's version and path.
      std::string id = "ext:" + record.name;
      node_of[record.id] = id;
      if (!external_index.try_emplace(id, externals.size()).second) continue;
      plugin_api::Node node;
      node.id = id;
      node.kind = "external";
      node.name = record.name;
      node.attributes["external"] = true;
      if (record.version) node.attributes["version"] = *record.version;
      std::string directory = plugin_api::text::path_text(std::filesystem::path(record.path).parent_path());
      if (!directory.empty()) node.attributes["path"] = directory;
      externals.push_back(std::move(node));
    } else if (auto root = roots.find(record.id); root != roots.end()) {
      node_of[record.id] = root->second;
    }
  }

  plugin_api::Graph out;
  std::set<std::tuple<std::string, std::string, std::string_view>> emitted;
  std::unordered_set<std::string> targeted;
  for (const auto& edge : graph.edges) {
    auto source = node_of.find(edge.source);
    auto target = node_of.find(edge.target);
    // Edges whose two ends map to the same file, such as a module and an inline module within it,
    // would be self-loops and are skipped.
    if (source == node_of.end() || target == node_of.end() || source->second == target->second) continue;
    std::string_view kind = edge_kind_name(edge.kind);
    // Only the first edge of each (source, target, kind) is kept, so its line and visibility are
    // the ones that are written.
    if (!emitted.emplace(source->second, target->second, kind).second) continue;
    plugin_api::Edge emitted_edge{source->second, target->second, std::string(kind), edge.line, {}};
    // Only Reexports edges carry a visibility into the output.
    if (edge.kind == ModuleEdgeKind::Reexports && edge.visibility) {
      emitted_edge.attributes["visibility"] = edge.visibility->text();
    }
    targeted.insert(target->second);
    out.edges.push_back(std::move(emitted_edge));
  }

  out.nodes = std::move(files);
  out.file_paths = std::move(file_paths);
  for (auto& node : externals) {
    // Externals that no emitted edge reaches are left out.
    if (targeted.contains(node.id)) out.nodes.push_back(std::move(node));
  }
  std::stable_sort(out.nodes.begin(), out.nodes.end(),
                   [](const plugin_api::Node& a, const plugin_api::Node& b) { return a.id < b.id; });
  std::stable_sort(out.edges.begin(), out.edges.end(), [](const plugin_api::Edge& a, const plugin_api::Edge& b) {
    return std::tie(a.source, a.target, a.kind) < std::tie(b.source, b.target, b.kind);
  });
  return out;
}

}  // namespace quorvix::plugin_rust
