#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"
#include "quorvix/plugin_rust/cargo_metadata.hpp"

// The crates and modules of a workspace, the references between them, and their
// projection onto files.
namespace quorvix::plugin_rust {

struct ModuleVisibility {
  enum class Kind { Public, Crate, Super, Private, Restricted };
  Kind kind = Kind::Private;
  std::string path;  // for Restricted: the path as written, segments joined by "::"

  // "public", "crate", "super", "private" or the restricted path.
  std::string text() const;
  bool operator==(const ModuleVisibility&) const = default;
};

// A crate record (one per cargo package) or a module record (one per module of a target).
struct ModuleRecord {
  std::string id;
  std::string name;
  std::string path;
  std::filesystem::path file;  // the file `path` shows, as the file system names it
  std::optional<std::string> version;
  std::optional<std::string> crate_label;
  std::optional<ModuleVisibility> visibility;
  std::optional<std::uint32_t> loc;
  std::optional<std::uint32_t> inline_start;
  std::optional<std::uint32_t> items;
  bool is_module = false;
  std::optional<bool> external;
};

enum class ModuleEdgeKind : std::uint8_t { Contains = 0, Uses = 1, Reexports = 2, Super = 3 };

struct ModuleEdge {
  std::string source;
  std::string target;
  std::optional<ModuleVisibility> visibility;
  std::optional<std::uint32_t> line;
  ModuleEdgeKind kind = ModuleEdgeKind::Contains;
};

struct ModuleGraph {
  std::vector<ModuleRecord> records;
  std::vector<ModuleEdge> edges;
};

using ModulePath = std::vector<std::string>;

// One reference to resolve: a `use` entry or a qualified path written in code.
struct UseEntry {
  std::string module_id;
  ModulePath module_path;
  std::vector<std::string> segments;
  ModuleVisibility visibility;
  std::optional<std::uint32_t> line;
  bool from_path = false;
  bool glob = false;
};

// Module paths are joined with "::" for the hash keys; the root module's key is empty.
std::string module_key(const ModulePath& path);

// Per target: module path key → module id.
using ModuleMap = std::unordered_map<std::string, std::string>;

// Module path key → the (name, segments) of the non-private `use` entries standing there.
using ReexportTable = std::unordered_map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>;

struct LibraryTables {
  ModuleMap module_map;
  ReexportTable reexports;
};

// Package id → the tables of that workspace member's library-like target.
using CrateTables = std::unordered_map<std::string, LibraryTables>;

// What the resolution needs of one walked target.
struct TargetScope {
  std::vector<UseEntry> use_entries;
  std::unordered_map<std::string, std::string> extern_crate_ids;  // extern name → "crate:{}"
  std::unordered_map<std::string, std::string> extern_packages;   // extern name → package id
  ModuleMap module_map;
};

// One crate record per package, in metadata order.
void package_crate_records(const CargoMetadata& metadata, ModuleGraph& graph);

// Walks the module tree of every library-like and binary target of the workspace members
// and appends their module records and all edges. `root` is the analysed directory, which
// no `#[path]` attribute may lead out of. The files are read and parsed on worker threads,
// each parse handed to `parsed_file` there. Throws plugin_api::Error when a module file
// cannot be read or parsed.
void build_module_graph(const CargoMetadata& metadata, const std::filesystem::path& root, bool skip_tests,
                        ModuleGraph& graph, const std::function<void(const plugin_api::ParsedFile&)>& parsed_file = {});

ReexportTable build_reexport_table(const std::vector<UseEntry>& entries);

// Appends the Uses, Reexports and Super edges of one target's entries.
void resolve_target_uses(const TargetScope& scope, const CrateTables& crates, ModuleGraph& graph);

// File nodes, external nodes and the edges between them.
plugin_api::Graph assemble_file_graph(const ModuleGraph& graph);

}  // namespace quorvix::plugin_rust
