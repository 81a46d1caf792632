/*
 * Reads Rust paths out of a tree-sitter tree as lists of segment names, with a raw identifier's
 * `r#` dropped. path_segments walks one path node from its last segment back along the prefix
 * chain. flatten_use_tree expands a use tree into one leaf per imported path.
 * visit_qualified_paths walks a whole subtree with explicit stacks and reports each path of two
 * segments or more, including those in generic arguments, visibility restrictions and derive
 * lists. A path of a shape these readers do not know yields no segments at all rather than a
 * partial list.
 */
#include "quorvix/rust_syntax/paths.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "quorvix/metrics/node.hpp"
#include "quorvix/rust_syntax/word_starts.hpp"

namespace quorvix::rust_syntax {

namespace {

using metrics::child_by_field_name;
using metrics::node_text;

// The node kinds that stand for one segment on their own; a walk down a path stops at the first
// one it meets.
bool is_segment(std::string_view type) {
  return type == "identifier" || type == "type_identifier" || type == "self" || type == "super" ||
         type == "crate" || type == "metavariable";
}

// These nodes keep the last segment in a `name` field and the prefix, if any, in a `path` field.
bool is_scoped(std::string_view type) { return type == "scoped_identifier" || type == "scoped_type_identifier"; }

// These nodes wrap a path in a `type` field and keep their arguments in `type_arguments`.
bool is_generic(std::string_view type) { return type == "generic_type" || type == "generic_type_with_turbofish"; }

bool is_path_node(std::string_view type) { return is_scoped(type) || is_generic(type); }

// The generic argument lists along a path's prefix chain, where nested paths may stand.
void push_generic_arguments(TSNode path, std::vector<TSNode>& pending) {
  // Only argument lists are pushed, never the prefix nodes themselves: the caller has already
  // recorded the whole path, and visiting its prefixes would report shorter copies of it.
  std::optional<TSNode> node = path;
  while (node) {
    std::string_view type = ts_node_type(*node);
    if (is_generic(type)) {
      if (auto arguments = child_by_field_name(*node, "type_arguments")) pending.push_back(*arguments);
      node = child_by_field_name(*node, "type");
    } else if (is_scoped(type)) {
      node = child_by_field_name(*node, "path");
    } else {
      node.reset();
    }
  }
}

// Punctuation inside a token tree is an unnamed node, so its text tells `::` from `,`.
bool is_token(TSNode node, std::string_view source, std::string_view text) {
  return !ts_node_is_named(node) && node_text(node, source) == text;
}

// The paths of a `derive(...)` argument list: paths separated by commas, or nothing at all
// when the list holds anything else.
std::vector<Segments> derive_paths(TSNode token_tree, std::string_view source) {
  std::vector<Segments> paths;
  Segments current;
  bool expect_name = true;
  bool failed = false;
  std::uint32_t count = ts_node_child_count(token_tree);
  // The first and last children are the list's brackets. For `(serde::Serialize, Debug)` the
  // tokens in between give [[serde, Serialize], [Debug]].
  for (std::uint32_t i = 1; i + 1 < count && !failed; ++i) {
    TSNode token = ts_node_child(token_tree, i);
    if (expect_name && is_segment(ts_node_type(token))) {
      current.emplace_back(identifier_name(token, source));
      expect_name = false;
    } else if (is_token(token, source, "::") && (expect_name ? current.empty() : true)) {
      expect_name = true;
    } else if (!expect_name && is_token(token, source, ",")) {
      paths.push_back(std::move(current));
      current.clear();
      expect_name = true;
    } else {
      // Anything else fails the whole list, e.g. the `<` of `a::B<T>`, or `c` right after `B` in
      // `a::B c::D`, where a comma was expected.
      failed = true;
    }
  }
  // A trailing `::` leaves a path waiting for its name, so nothing is returned. A trailing comma
  // leaves `current` empty and is accepted.
  if (failed || (expect_name && !current.empty())) return {};
  if (!current.empty()) paths.push_back(std::move(current));
  return paths;
}

// Only a bare `derive` path counts. `#[foo::derive]` has a scoped path and is refused, while
// `r#derive` matches because identifier_name drops the prefix.
bool is_derive(TSNode attribute, std::string_view source) {
  if (ts_node_named_child_count(attribute) == 0) return false;
  TSNode path = ts_node_named_child(attribute, 0);
  return std::string_view(ts_node_type(path)) == "identifier" && identifier_name(path, source) == "derive";
}

}  // namespace

// The result is a view into `source`. `r#match` reads as `match`.
std::string_view identifier_name(TSNode node, std::string_view source) {
  std::string_view text = node_text(node, source);
  if (text.starts_with("r#")) text.remove_prefix(2);
  return text;
}

// Segments are gathered last first. For `a::b::C`, this pushes C, then b from the inner scoped
// node, then a, and reverses to [a, b, C]. Generic wrappers pass through to their `type`, so
// arguments never become segments. A path with a leading `::` has no `path` field, so the loop
// ends and `::a::b` gives [a, b].
std::optional<Segments> path_segments(TSNode node, std::string_view source) {
  Segments reversed;
  std::optional<TSNode> current = node;
  while (current) {
    std::string_view type = ts_node_type(*current);
    if (is_segment(type)) {
      reversed.emplace_back(identifier_name(*current, source));
      break;
    }
    if (is_scoped(type)) {
      auto name = child_by_field_name(*current, "name");
      if (!name) return std::nullopt;
      reversed.emplace_back(identifier_name(*name, source));
      current = child_by_field_name(*current, "path");  // none after a leading `::`
    } else if (is_generic(type)) {
      current = child_by_field_name(*current, "type");
      if (!current) return std::nullopt;
    } else {
      // Any other node kind in the chain makes the whole path unreadable.
      return std::nullopt;
    }
  }
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

std::vector<UseLeaf> flatten_use_tree(TSNode tree, std::string_view source) {
  // Prefixes form a tree whose segments name their parent, so a nested group shares its
  // prefix instead of copying it, and only a leaf spells its whole path out.
  constexpr std::size_t kEmpty = SIZE_MAX;
  // `parent` is an index into `prefixes`, or kEmpty for a segment that starts the path.
  struct PrefixSegment {
    std::string name;
    std::size_t parent;
  };
  std::vector<PrefixSegment> prefixes;
  // Appends the path's segments as a chain under `prefix` and returns the index of the last one.
  // With no path, `prefix` comes back unchanged. An unreadable path returns nullopt, so the caller
  // drops that branch; path_segments gives all or nothing, so no half chain is left behind.
  auto extended = [&](std::size_t prefix, std::optional<TSNode> path) -> std::optional<std::size_t> {
    if (!path) return prefix;
    auto more = path_segments(*path, source);
    if (!more) return std::nullopt;
    for (auto& segment : *more) {
      prefixes.push_back({std::move(segment), prefix});
      prefix = prefixes.size() - 1;
    }
    return prefix;
  };
  // Follows parent links up to the root, then reverses them into reading order.
  auto spelled = [&](std::size_t prefix) {
    Segments segments;
    for (; prefix != kEmpty; prefix = prefixes[prefix].parent) segments.push_back(prefixes[prefix].name);
    std::reverse(segments.begin(), segments.end());
    return segments;
  };
  std::vector<UseLeaf> leaves;
  // Left to right without recursion: the pending trees are taken from the back.
  std::vector<std::pair<TSNode, std::size_t>> pending{{tree, kEmpty}};
  metrics::Cursor cursor(tree);
  while (!pending.empty()) {
    const TSNode node = pending.back().first;
    const std::size_t prefix = pending.back().second;
    pending.pop_back();
    std::string_view type = ts_node_type(node);
    if (type == "use_list") {
      // Children are pushed, then reversed, so that the first child is popped first and leaves
      // come out left to right.
      std::size_t first = pending.size();
      metrics::act_on_child(cursor, node, [&](TSNode child) {
        // Unnamed children are commas and braces; extras are things like comments.
        if (ts_node_is_named(child) && !ts_node_is_extra(child)) pending.emplace_back(child, prefix);
        return true;
      });
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    } else if (type == "scoped_use_list") {
      auto list = child_by_field_name(node, "list");
      // In `crate::{a, b}`, the list is queued under the index of `crate`, so both of its members
      // share that one segment.
      auto path = extended(prefix, child_by_field_name(node, "path"));
      if (list && path) pending.emplace_back(*list, *path);
    } else if (type == "use_as_clause") {
      // Only the original path is kept and the alias is dropped: `e as f` under `c` gives `c::e`.
      if (auto path = extended(prefix, child_by_field_name(node, "path"))) leaves.push_back({spelled(*path), false});
    } else if (type == "use_wildcard") {
      std::optional<TSNode> named;
      // A bare `*` has no named child; in `super::*` the path is the named child.
      if (ts_node_named_child_count(node) > 0) named = ts_node_named_child(node, 0);
      auto path = extended(prefix, named);
      // A `*` with no prefix at all names no path and gives no leaf.
      if (path && *path != kEmpty) leaves.push_back({spelled(*path), true});
    } else if (auto path = extended(prefix, node)) {
      leaves.push_back({spelled(*path), false});
    }
  }
  return leaves;
}

std::optional<TSNode> use_tree_of(TSNode use_declaration) { return child_by_field_name(use_declaration, "argument"); }

void visit_qualified_paths(TSNode node, std::string_view source, const std::function<void(Segments)>& record) {
  // A path of two segments or more is written with `::` between them.
  const std::uint32_t start = ts_node_start_byte(node);
  // Any path of two segments or more contains a `::`, so a subtree whose span holds none is
  // skipped whole. A `::` inside a string or comment only means that the subtree gets walked.
  const WordStarts separators(source.substr(start, ts_node_end_byte(node) - start), {"::"}, start);
  std::vector<TSNode> pending{node};
  metrics::Cursor cursor(node);
  while (!pending.empty()) {
    TSNode current = pending.back();
    pending.pop_back();
    if (!separators.within(current)) continue;
    std::string_view type = ts_node_type(current);
    // The grammar marks the ERROR nodes of its recovery as extras, like comments; the paths
    // inside them are still written in the file.
    if (type == "token_tree" || type == "macro_definition" || (ts_node_is_extra(current) && !ts_node_is_error(current))) {
      continue;
    }
    if (type == "use_declaration") {
      // Of a `use`, only a visibility restriction holds a path; the tree is read elsewhere.
      if (ts_node_named_child_count(current) > 0) {
        TSNode first = ts_node_named_child(current, 0);
        if (std::string_view(ts_node_type(first)) == "visibility_modifier") pending.push_back(first);
      }
      continue;
    }
    // After a readable path is recorded, only its generic arguments are queued, so `a::b::C` does
    // not also yield `a::b`. An unreadable path falls through, and its children are walked
    // instead.
    if (is_path_node(type)) {
      if (auto segments = path_segments(current, source)) {
        if (segments->size() >= 2) record(std::move(*segments));
        push_generic_arguments(current, pending);
        continue;
      }
    }
    // The derive's own token tree is then reached as a child and skipped, so these paths are not
    // reported twice.
    if (type == "attribute" && is_derive(current, source)) {
      if (auto arguments = child_by_field_name(current, "arguments")) {
        for (auto& path : derive_paths(*arguments, source)) {
          if (path.size() >= 2) record(std::move(path));
        }
      }
    }
    // The reversal keeps the visit in source order: the first child is on top of the stack.
    std::size_t first = pending.size();
    metrics::act_on_child(cursor, current, [&](TSNode child) {
      if (ts_node_is_named(child)) pending.push_back(child);
      return true;
    });
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
}

}  // namespace quorvix::rust_syntax
