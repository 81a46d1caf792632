#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace quorvix::rust_syntax {

using Segments = std::vector<std::string>;

// The name an identifier stands for: `r#match` names `match`, as it does for the compiler.
std::string_view identifier_name(TSNode node, std::string_view source);

// The segment names of a path node (`a::b::C`, `crate::x`, `Vec::<T>::new`), generic
// arguments and a leading `::` left out. Nothing for a node that is not a plain path
// (a qualified `<T as Trait>::x`, an expression).
std::optional<Segments> path_segments(TSNode node, std::string_view source);

// One entry of a flattened `use` tree.
struct UseLeaf {
  Segments segments;
  bool glob = false;
};

// The entries of a `use` tree, left to right: `a::{b, c as d, e::*}` gives a::b, a::c and
// the glob a::e. A renaming keeps the name before `as`; a glob without a prefix is dropped.
std::vector<UseLeaf> flatten_use_tree(TSNode tree, std::string_view source);

// The argument of a `use` declaration.
std::optional<TSNode> use_tree_of(TSNode use_declaration);

// Calls `record` with every path of two or more segments written in `node`: in types,
// expressions, patterns, bounds, attribute paths, visibility restrictions and macro
// invocation paths, and the paths of `#[derive(...)]` lists. Macro bodies, other attribute
// arguments and `use` trees are not looked into.
void visit_qualified_paths(TSNode node, std::string_view source, const std::function<void(Segments)>& record);

}  // namespace quorvix::rust_syntax
