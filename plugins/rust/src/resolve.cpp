/*
 * Resolves each use entry of a target to the module it names and records one graph edge per
 * distinct source, target and kind. Resolver walks paths against the target's module map and
 * follows re-exports listed in a table built from the target's own non-private use entries. A path
 * naming an extern package with tables goes to resolve_in_crate, which repeats the walk inside
 * that crate's tables. Both walks take the longest run of segments that names a module, then try
 * the re-exports of the next segment within kMaxReexportDepth. Failing that, the deepest module
 * reached is the answer.
 */
#include <set>
#include <span>
#include <tuple>

#include "quorvix/plugin_rust/module_graph.hpp"

namespace quorvix::plugin_rust {

namespace {

using Segments = std::span<const std::string>;

// Re-exports are followed through at most this many further steps.
constexpr int kMaxReexportDepth = 7;

// Paths starting with these names are never resolved, whether they come from a use entry or from a
// re-export target.
bool is_builtin_crate(const std::string& name) {
  return name == "std" || name == "core" || name == "alloc" || name == "test" || name == "proc_macro";
}

// Only consecutive leading "super" segments count: "super::super::a" gives 2.
std::size_t leading_supers(Segments segments) {
  std::size_t count = 0;
  while (count < segments.size() && segments[count] == "super") ++count;
  return count;
}

ModulePath joined(const ModulePath& base, Segments more) {
  ModulePath path = base;
  path.insert(path.end(), more.begin(), more.end());
  return path;
}

// Every caller first checks that path holds at least `by` segments, so the end iterator never
// moves before begin.
ModulePath shortened(const ModulePath& path, std::size_t by) { return ModulePath(path.begin(), path.end() - static_cast<std::ptrdiff_t>(by)); }

// Tells a relative path to a child module apart from an extern crate name.
bool has_module(const ModuleMap& map, const ModulePath& base, const std::string& name) {
  ModulePath path = base;
  path.push_back(name);
  return map.contains(module_key(path));
}

// The deepest module reached, its path, and how many of the given segments led there.
struct Prefix {
  std::string module_id;
  ModulePath path;
  std::size_t consumed = 0;
};

// Fails only when base itself is not in the map, and stops at the first segment that names no
// module. Example: base {} and segments a, b, Item, with a and a::b as modules, give path {a, b}
// and consumed 2.
std::optional<Prefix> longest_module_prefix(const ModuleMap& map, const ModulePath& base, Segments segments) {
  auto found = map.find(module_key(base));
  if (found == map.end()) return std::nullopt;
  Prefix prefix{found->second, base, 0};
  for (const auto& segment : segments) {
    prefix.path.push_back(segment);
    auto next = map.find(module_key(prefix.path));
    if (next == map.end()) {
      prefix.path.pop_back();
      break;
    }
    prefix.module_id = next->second;
    ++prefix.consumed;
  }
  return prefix;
}

// Returns nullptr when no re-export is listed under the module at path.
const std::vector<std::pair<std::string, std::vector<std::string>>>* listed_under(const ReexportTable& table,
                                                                                 const ModulePath& path) {
  auto found = table.find(module_key(path));
  return found == table.end() ? nullptr : &found->second;
}

// A path into another workspace crate, walked inside that crate's own tables.
std::optional<std::string> resolve_in_crate(const LibraryTables& tables, const ModulePath& base, Segments segments,
                                            int depth) {
  auto prefix = longest_module_prefix(tables.module_map, base, segments);
  if (!prefix) return std::nullopt;
  Segments remaining = segments.subspan(prefix->consumed);
  const auto* listed = listed_under(tables.reexports, prefix->path);
  // Re-exports are tried only when a segment is left after the module prefix and the depth is
  // still within the bound.
  if (!remaining.empty() && depth <= kMaxReexportDepth && listed != nullptr) {
    for (const auto& [name, target] : *listed) {
      if (name != remaining.front() || target.empty()) continue;
      Segments rest(target);
      const std::string& first = rest.front();
      std::optional<std::string> result;
      // A re-export into a built-in crate is passed over, so later entries of the same name are
      // still tried.
      if (is_builtin_crate(first)) continue;
      if (first == "self") {
        result = resolve_in_crate(tables, prefix->path, rest.subspan(1), depth + 1);
      } else if (first == "crate") {
        result = resolve_in_crate(tables, {}, rest.subspan(1), depth + 1);
      } else if (first == "super") {
        std::size_t supers = leading_supers(rest);
        // A target with more "super"s than the prefix has segments is skipped.
        if (prefix->path.size() < supers) continue;
        result = resolve_in_crate(tables, shortened(prefix->path, supers), rest.subspan(supers), depth + 1);
      } else if (has_module(tables.module_map, prefix->path, first)) {
        result = resolve_in_crate(tables, prefix->path, rest, depth + 1);
      } else {
        continue;
      }
      // A result equal to the prefix's own module counts as no progress, and the next matching
      // re-export is tried. If none gives more, the prefix's module is returned.
      if (result && *result != prefix->module_id) return result;
    }
  }
  return prefix->module_id;
}

class Resolver {
 public:
  // scope and crates are held by reference and must outlive the Resolver; local_ is built once,
  // when the Resolver is constructed.
  Resolver(const TargetScope& scope, const CrateTables& crates)
      : scope_(scope), crates_(crates), local_(build_reexport_table(scope.use_entries)) {}

  // The checks run in a fixed order: built-in crate, self, crate, super, child module, extern
  // package with tables, then extern crate id. A child module therefore shadows an extern package
  // of the same name.
  std::optional<std::string> resolve_use_path(Segments segments, const ModulePath& module_path, int depth) const {
    if (segments.empty()) return std::nullopt;
    const std::string& first = segments.front();
    if (is_builtin_crate(first)) return std::nullopt;
    if (first == "self") return resolve_from_module(module_path, segments.subspan(1), depth);
    if (first == "crate") return resolve_from_module({}, segments.subspan(1), depth);
    if (first == "super") {
      std::size_t supers = leading_supers(segments);
      if (module_path.size() < supers) return std::nullopt;
      return resolve_from_module(shortened(module_path, supers), segments.subspan(supers), depth);
    }
    if (has_module(scope_.module_map, module_path, first)) return resolve_from_module(module_path, segments, depth);
    if (auto package = scope_.extern_packages.find(first); package != scope_.extern_packages.end()) {
      if (auto tables = crates_.find(package->second); tables != crates_.end()) {
        // The walk into another crate starts at its root with the depth reset to 0.
        return resolve_in_crate(tables->second, {}, segments.subspan(1), 0);
      }
    }
    // An extern crate without tables resolves to its id, with no walk inside it.
    if (auto crate = scope_.extern_crate_ids.find(first); crate != scope_.extern_crate_ids.end()) return crate->second;
    return std::nullopt;
  }

  void resolve_all(ModuleGraph& graph) const {
    // Duplicates are dropped by source, target and kind, so the first entry's line and visibility
    // are the ones kept.
    std::set<std::tuple<std::string, std::string, ModuleEdgeKind>> emitted;
    for (const auto& entry : scope_.use_entries) {
      auto target = resolve_use_path(entry.segments, entry.module_path, 0);
      // Unresolved entries and entries resolving to their own module add no edge.
      if (!target || *target == entry.module_id) continue;
      ModuleEdgeKind kind = edge_kind(entry);
      if (!emitted.emplace(entry.module_id, *target, kind).second) continue;
      std::optional<ModuleVisibility> visibility;
      // Only re-export edges carry a visibility.
      if (kind == ModuleEdgeKind::Reexports) visibility = entry.visibility;
      graph.edges.push_back(ModuleEdge{entry.module_id, *target, visibility, entry.line, kind});
    }
  }

 private:
  std::optional<std::string> resolve_from_module(const ModulePath& base, Segments segments, int depth) const {
    auto prefix = longest_module_prefix(scope_.module_map, base, segments);
    if (!prefix) return std::nullopt;
    Segments remaining = segments.subspan(prefix->consumed);
    const auto* listed = listed_under(local_, prefix->path);
    if (!remaining.empty() && depth <= kMaxReexportDepth && listed != nullptr) {
      for (const auto& [name, target] : *listed) {
        if (name != remaining.front()) continue;
        // The target goes back through resolve_use_path from the prefix's path, so a re-export may
        // lead into an extern crate.
        auto result = resolve_use_path(target, prefix->path, depth + 1);
        if (result && *result != prefix->module_id) return result;
      }
    }
    return prefix->module_id;
  }

  // A private glob that names the crate root or an enclosing module pulls a namespace down.
  static bool names_strict_ancestor(const UseEntry& entry) {
    // Example: in module a::b, "super" gives lexical path {a}, a strict prefix of {a, b}, so the
    // result is true. "self" gives {a, b}, which is not strict, so the result is false. Callers
    // pass only entries with segments.
    Segments segments(entry.segments);
    ModulePath lexical;
    if (segments.front() == "self") {
      lexical = joined(entry.module_path, segments.subspan(1));
    } else if (segments.front() == "crate") {
      lexical = joined({}, segments.subspan(1));
    } else if (segments.front() == "super") {
      std::size_t supers = leading_supers(segments);
      if (entry.module_path.size() < supers) return false;
      lexical = joined(shortened(entry.module_path, supers), segments.subspan(supers));
    } else {
      lexical = joined(entry.module_path, segments);
    }
    return lexical.size() < entry.module_path.size() &&
           std::equal(lexical.begin(), lexical.end(), entry.module_path.begin());
  }

  static ModuleEdgeKind edge_kind(const UseEntry& entry) {
    // A non-private entry not marked from_path is a re-export, whether or not it is a glob.
    if (!entry.from_path && entry.visibility.kind != ModuleVisibility::Kind::Private) return ModuleEdgeKind::Reexports;
    // Only a glob with segments can pull a namespace down.
    if (entry.glob && !entry.segments.empty()) {
      return names_strict_ancestor(entry) ? ModuleEdgeKind::Super : ModuleEdgeKind::Uses;
    }
    return ModuleEdgeKind::Uses;
  }

  const TargetScope& scope_;
  const CrateTables& crates_;
  ReexportTable local_;
};

}  // namespace

// Each kept entry is listed under its own module's key, as the pair of its last segment and its
// full path. Entries that are from_path, private or empty are left out.
ReexportTable build_reexport_table(const std::vector<UseEntry>& entries) {
  ReexportTable table;
  for (const auto& entry : entries) {
    if (entry.from_path || entry.visibility.kind == ModuleVisibility::Kind::Private || entry.segments.empty()) continue;
    table[module_key(entry.module_path)].emplace_back(entry.segments.back(), entry.segments);
  }
  return table;
}

// Edges are appended to graph.edges; duplicates are checked only among the edges this call adds.
void resolve_target_uses(const TargetScope& scope, const CrateTables& crates, ModuleGraph& graph) {
  Resolver(scope, crates).resolve_all(graph);
}

}  // namespace quorvix::plugin_rust
