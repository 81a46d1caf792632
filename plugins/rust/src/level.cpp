/*
 * Builds the one level the Rust plugin reports, named "files". It declares four edge kinds, each
 * with a label and a description for the user, the node and edge attributes a file carries, and
 * the default node and cycle kinds from plugin_api. Nodes are grouped by their "crate" attribute.
 */
#include "quorvix/plugin_rust/rust_plugin.hpp"

namespace quorvix::plugin_rust {

namespace {

using plugin_api::AttributeSpec;
using plugin_api::ValueType;

constexpr const char* kUsesDescription =
    "Code dependency — this file references an item the target file defines.<br>Captured from `use path::Item;`, "
    "a qualified path (`crate::a::Item`, `other_crate::Item`), or a derive (`#[derive(serde::Serialize)]`).<br>The "
    "path resolves to the file that defines the item (following `pub use` re-exports), so the edge points at the "
    "definition, not a re-export hub.<br>This is the real dependency: it counts toward fan-in / fan-out, "
    "Henry-Kafura coupling and cycles.";

constexpr const char* kContainsDescription =
    "Module ownership — the parent declares the child module (`mod foo;` / `pub mod foo;`), so `foo.rs` (or "
    "`foo/mod.rs`) belongs to it.<br>This is the Rust module tree: structure, not a code dependency.<br>Kept in the "
    "data but not drawn on the main map, and excluded from fan-in / fan-out / HK / cycles.";

constexpr const char* kReexportsDescription =
    "Re-export (`pub use foo::Item;`) — re-publishes another file's item as part of this file's public API (the "
    "crate-root / prelude facade, e.g. `lib.rs` doing `pub use access_scope::AccessScope;`).<br>A facade, not a "
    "dependency: excluded from fan-in / fan-out / HK / cycles and not drawn on the main map, like `contains`.<br>A "
    "consumer's `use this_crate::Item` is attributed to the file that defines `Item`, so re-export hubs (`lib.rs` / "
    "`mod.rs`) collect no false coupling — the `pub use` is still recorded here so you can see what a file exposes.";

constexpr const char* kSuperDescription =
    "Namespace pull from an enclosing module — a glob `use` that reaches *up* the module tree (`use super::*`, "
    "`use crate::<ancestor>::*`), bringing the parent's items into the child's scope.<br>Usually structural "
    "scope-sugar (a module split across files referring back to itself). But if the child actually uses a parent "
    "item brought in by the glob, it IS a real back-dependency — technically a cycle. quorvix can't tell the two "
    "apart without name resolution, so it treats `super` as a **low-priority** cycle and leaves it non-flow: "
    "deprioritized next to obvious cross-module cycles.<br>Kept in the data but not drawn on the main map, and "
    "excluded from fan-in / fan-out / HK / cycles — like `contains`.";

}  // namespace

plugin_api::Level rust_level() {
  plugin_api::Level level;
  level.name = "files";
  // The grouping names the "crate" node attribute declared below, so the two keys must stay the
  // same.
  level.grouping = plugin_api::Grouping{"crate", std::nullopt};
  // The first field is set only for "uses", which is the one kind its description counts towards
  // fan-in, fan-out, coupling and cycles. The other three descriptions leave their kinds out of
  // those counts.
  level.edge_kinds["uses"] = {true, "uses", kUsesDescription};
  level.edge_kinds["contains"] = {false, "contains", kContainsDescription};
  // The key is "reexports" while the label is "reexport", so the two are spelled differently.
  level.edge_kinds["reexports"] = {false, "reexport", kReexportsDescription};
  level.edge_kinds["super"] = {false, "super", kSuperDescription};
  level.node_attributes["path"] = AttributeSpec::make(ValueType::Str, "Path");
  level.node_attributes["crate"] = AttributeSpec::make(ValueType::Str, "Crate");
  level.node_attributes["loc"] = AttributeSpec::make(ValueType::Int, "Lines");
  level.node_attributes["visibility"] = AttributeSpec::make(ValueType::Str, "Visibility");
  level.node_attributes["external"] = AttributeSpec::make(ValueType::Bool, "External");
  level.node_attributes["version"] = AttributeSpec::make(ValueType::Str, "Version");
  level.node_attributes["items"] = AttributeSpec::make(ValueType::Int, "Items");
  // Edges carry only a visibility, which the file's `use` and `mod` declarations supply.
  level.edge_attributes["visibility"] = AttributeSpec::make(ValueType::Str, "Visibility");
  level.node_kinds = plugin_api::default_node_kinds();
  level.cycle_kinds = plugin_api::default_cycle_kinds();
  return level;
}

}  // namespace quorvix::plugin_rust
