#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "quorvix/metrics/left_out_lines.hpp"

namespace quorvix::metrics {

// Owns a tree-sitter tree cursor; one is reused for every child scan of a walk, because
// creating a cursor allocates and indexing children one by one is quadratic in their number.
class Cursor {
 public:
  explicit Cursor(TSNode node) : cursor_(ts_tree_cursor_new(node)) {}
  ~Cursor() { ts_tree_cursor_delete(&cursor_); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  void reset(TSNode node) { ts_tree_cursor_reset(&cursor_, node); }
  bool goto_first_child() { return ts_tree_cursor_goto_first_child(&cursor_); }
  bool goto_next_sibling() { return ts_tree_cursor_goto_next_sibling(&cursor_); }
  bool goto_parent() { return ts_tree_cursor_goto_parent(&cursor_); }
  TSNode node() const { return ts_tree_cursor_current_node(&cursor_); }

 private:
  TSTreeCursor cursor_;
};

// Calls `action` on each child of `node`, left to right; `action` returns false to stop early.
template <typename Action>
void act_on_child(Cursor& cursor, TSNode node, Action&& action) {
  cursor.reset(node);
  if (!cursor.goto_first_child()) return;
  do {
    if (!action(cursor.node())) return;
  } while (cursor.goto_next_sibling());
}

// Owns a parsed syntax tree.
class Tree {
 public:
  explicit Tree(TSTree* tree) : tree_(tree) {}
  ~Tree() {
    if (tree_ != nullptr) ts_tree_delete(tree_);
  }
  Tree(Tree&& other) noexcept : tree_(other.tree_) { other.tree_ = nullptr; }
  Tree& operator=(Tree&&) = delete;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  TSNode get_root() const { return ts_tree_root_node(tree_); }

 private:
  TSTree* tree_;
};

inline std::uint32_t start_row(TSNode node) { return ts_node_start_point(node).row; }
inline std::uint32_t end_row(TSNode node) { return ts_node_end_point(node).row; }

// Compares the grammar's name for the node, not its symbol, so callers need no symbol table.
inline bool kind_is(TSNode node, std::string_view kind) { return ts_node_type(node) == kind; }

// The node's bytes in `source`; empty when its range does not lie inside `source`.
inline std::string_view node_text(TSNode node, std::string_view source) {
  const std::uint32_t start = ts_node_start_byte(node);
  const std::uint32_t end = ts_node_end_byte(node);
  if (start > end || end > source.size()) return {};
  return source.substr(start, end - start);
}

inline std::optional<TSNode> child_by_field(TSNode node, TSFieldId field) {
  if (field == 0) return std::nullopt;
  TSNode child = ts_node_child_by_field_id(node, field);
  if (ts_node_is_null(child)) return std::nullopt;
  return child;
}

// The id of the field `name` in `language`; 0 when it has none. Remembered per thread, since
// tree-sitter compares the name with each of the grammar's fields in turn.
TSFieldId field_id(const TSLanguage* language, std::string_view name);

// The child in the grammar's field `name`, if the node has one.
inline std::optional<TSNode> child_by_field_name(TSNode node, std::string_view name) {
  return child_by_field(node, field_id(ts_node_language(node), name));
}

// The three nesting counters of a node: conditional nesting, functions inside functions,
// and lambdas or closures.
struct Nesting {
  std::uint32_t nesting = 0;
  std::uint32_t depth = 0;
  std::uint32_t lambda = 0;
};

// One node on the path from the root to the node being visited. The walk carries these on its
// own stack, so no rule has to ask tree-sitter for a parent (which walks down from the root).
struct PathEntry {
  TSNode node;
  TSSymbol kind = 0;
  Nesting nesting;
  // Facts about this node and its ancestors, derived from the parent's entry.
  bool expression_bound = false;      // a function expression below would have bindings
  bool arrow_bound = false;           // an arrow function below would have bindings
  bool inside_function_kind = false;  // this node or an ancestor has the Function action
  bool python_boolean_before_lambda = false;
  std::uint32_t python_lambdas = 0;
  std::optional<bool> has_property_identifier_child;  // computed on first use
};

class LanguageRules;

// Everything a metric may look at for the node being visited.
struct NodeContext {
  const LanguageRules& rules;
  std::string_view source;
  Cursor& cursor;
  PathEntry& self;
  PathEntry* parent;  // null for the root
  const LeftOutLines& left_out;

  TSNode node() const { return self.node; }
  TSSymbol kind() const { return self.kind; }
  // The rows of a node, as the measured text reads without its left-out lines.
  std::uint32_t start_row_of(TSNode node) const { return left_out.row(ts_node_start_point(node).row); }
  std::uint32_t end_row_of(TSNode node) const { return left_out.row(ts_node_end_point(node).row); }
};

}  // namespace quorvix::metrics
