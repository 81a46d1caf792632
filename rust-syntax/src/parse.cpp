#include "quorvix/rust_syntax/parse.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "mend.hpp"
#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/node.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "tokens.hpp"

namespace quorvix::rust_syntax {

namespace {

bool lists_items(TSNode node) {
  return metrics::kind_is(node, "source_file") || metrics::kind_is(node, "declaration_list");
}

bool is_token_tree(TSNode node) {
  return metrics::kind_is(node, "token_tree") || metrics::kind_is(node, "token_tree_pattern");
}

// How the errors of a tree lie. An error inside an item (a function body, a struct's where
// clause) leaves the items around it and the facts inside it readable; an error in the place
// of an item, or a token the parser had to invent, means the text is not Rust.
struct ErrorScope {
  std::optional<TSNode> refused;  // the first ERROR in the place of an item, or MISSING node
  bool outside_macros = false;    // an error stands outside every macro's token tree
};

// A unit struct with a where clause (`struct S where T: Copy;`) is Rust, but the grammar only
// knows a where clause before braces or after a tuple's fields: it wraps the clause in an ERROR
// and then takes the `;` as the struct's end.
bool is_where_clause_of_unit_struct(TSNode parent, TSNode child) {
  if (!metrics::kind_is(parent, "struct_item") || !ts_node_is_error(child) || ts_node_named_child_count(child) != 1) {
    return false;
  }
  const TSNode clause = ts_node_named_child(child, 0);
  const TSNode end = ts_node_next_sibling(child);
  return metrics::kind_is(clause, "where_clause") && !ts_node_has_error(clause) && !ts_node_is_null(end) &&
         metrics::kind_is(end, ";") && ts_node_is_null(ts_node_next_sibling(end));
}

ErrorScope error_scope(TSNode root) {
  ErrorScope scope;
  struct Pending {
    TSNode node;
    bool in_item_list;
    bool in_token_tree;
  };
  std::vector<Pending> pending{{root, false, false}};
  metrics::Cursor cursor(root);
  while (!pending.empty() && !scope.refused) {
    Pending current = pending.back();
    pending.pop_back();
    if (ts_node_is_missing(current.node) || (ts_node_is_error(current.node) && current.in_item_list)) {
      scope.refused = current.node;
      break;
    }
    if (ts_node_is_error(current.node) && !current.in_token_tree) scope.outside_macros = true;
    bool item_list = lists_items(current.node);
    bool token_tree = current.in_token_tree || is_token_tree(current.node);
    std::size_t first = pending.size();
    metrics::act_on_child(cursor, current.node, [&](TSNode child) {
      if (ts_node_has_error(child) && !is_where_clause_of_unit_struct(current.node, child)) {
        pending.push_back({child, item_list, token_tree});
      }
      return true;
    });
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  return scope;
}

std::string describe(TSNode node) {
  TSPoint at = ts_node_start_point(node);
  if (ts_node_is_missing(node)) {
    return fmt::format("expected `{}` at line {} column {}", ts_node_type(node), at.row + 1, at.column + 1);
  }
  return fmt::format("unexpected syntax at line {} column {}", at.row + 1, at.column + 1);
}

// Rust's own tokenizer already refuses brackets that do not pair up, inside macros too; the
// grammar's recovery can hide that inside one item.
std::optional<std::string> unpaired_bracket(TSNode root, std::string_view text) {
  std::vector<Token> open;
  for (const Token& token : code_tokens(root)) {
    std::string_view spelled = text.substr(token.start, token.end - token.start);
    if (spelled.size() != 1) continue;
    char c = spelled[0];
    if (c == '(' || c == '[' || c == '{') {
      open.push_back(token);
      continue;
    }
    char opener = c == ')' ? '(' : c == ']' ? '[' : c == '}' ? '{' : '\0';
    if (opener == '\0') continue;
    if (open.empty() || text[open.back().start] != opener) {
      return fmt::format("unexpected `{}` at {}", c, line_and_column(text, token.start));
    }
    open.pop_back();
  }
  if (open.empty()) return std::nullopt;
  return fmt::format("unclosed `{}` at {}", text[open.back().start], line_and_column(text, open.back().start));
}

}  // namespace

ParsedSource parse_rust(std::string source) {
  std::optional<metrics::Tree> tree;
  tree.emplace(metrics::parse_source(metrics::LANG::Rust, source));
  if (!ts_node_has_error(tree->get_root())) return ParsedSource{std::move(source), std::move(*tree)};

  std::string mended(source);
  bool changed = mend_unknown_syntax(tree->get_root(), mended);
  std::optional<metrics::Tree> own_tree;
  if (changed) {
    own_tree.emplace(std::move(*tree));
    tree.reset();
    tree.emplace(metrics::parse_source(metrics::LANG::Rust, mended));
  }
  const TSNode root = tree->get_root();
  bool errors_in_items = false;
  if (ts_node_has_error(root)) {
    ErrorScope scope = error_scope(root);
    if (scope.refused) throw plugin_api::Error(describe(*scope.refused));
    if (auto unpaired = unpaired_bracket(root, mended)) throw plugin_api::Error(*unpaired);
    errors_in_items = scope.outside_macros;
  }
  return ParsedSource{std::move(source), std::move(*tree), changed, std::move(own_tree), errors_in_items};
}

}  // namespace quorvix::rust_syntax
