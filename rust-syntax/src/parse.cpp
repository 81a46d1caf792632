#include "quorvix/rust_syntax/parse.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/node.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::rust_syntax {

namespace {

// A token of the tree: a node without children, or a literal or comment taken whole.
struct Token {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool comment = false;
  bool string = false;
};

bool is_whole_token(std::string_view kind) {
  return kind == "string_literal" || kind == "raw_string_literal" || kind == "char_literal" ||
         kind == "line_comment" || kind == "block_comment";
}

std::vector<Token> tokens_of(TSNode root) {
  std::vector<Token> tokens;
  metrics::Cursor cursor(root);
  while (true) {
    TSNode node = cursor.node();
    std::string_view kind = ts_node_type(node);
    bool whole = is_whole_token(kind);
    if (whole || ts_node_child_count(node) == 0) {
      if (ts_node_end_byte(node) > ts_node_start_byte(node)) {
        tokens.push_back({ts_node_start_byte(node), ts_node_end_byte(node),
                          kind == "line_comment" || kind == "block_comment", whole && !kind.ends_with("comment")});
      }
    } else if (cursor.goto_first_child()) {
      continue;
    }
    while (!cursor.goto_next_sibling()) {
      if (!cursor.goto_parent()) return tokens;
    }
  }
}

// Blanks the keywords of edition-2024 `unsafe extern` blocks that the pinned grammar does
// not know: the block's `unsafe`, and `safe` before a `fn` or `static` directly inside it.
// Returns whether anything was blanked.
bool blank_unsafe_extern_keywords(TSNode root, std::string& text) {
  std::vector<Token> all = tokens_of(root);
  std::vector<Token> tokens;
  for (const auto& token : all) {
    if (!token.comment) tokens.push_back(token);
  }
  auto text_of = [&](std::size_t i) {
    return i < tokens.size() ? std::string_view(text).substr(tokens[i].start, tokens[i].end - tokens[i].start)
                             : std::string_view();
  };
  auto blank = [&](std::size_t i) { text.replace(tokens[i].start, tokens[i].end - tokens[i].start, tokens[i].end - tokens[i].start, ' '); };
  bool changed = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (text_of(i) != "unsafe" || text_of(i + 1) != "extern") continue;
    std::size_t open = i + 2;
    if (open < tokens.size() && tokens[open].string) ++open;
    if (text_of(open) != "{") continue;
    blank(i);
    changed = true;
    std::size_t depth = 0;
    for (std::size_t j = open; j < tokens.size(); ++j) {
      std::string_view token = text_of(j);
      if (token == "{") ++depth;
      if (token == "}" && --depth == 0) break;
      if (depth == 1 && token == "safe" && (text_of(j + 1) == "fn" || text_of(j + 1) == "static")) blank(j);
    }
  }
  return changed;
}

// The first ERROR or MISSING node, found by descending only into subtrees that hold one.
std::string describe_first_error(TSNode root) {
  TSNode node = root;
  metrics::Cursor cursor(root);
  while (!ts_node_is_error(node) && !ts_node_is_missing(node)) {
    std::optional<TSNode> next;
    cursor.reset(node);
    if (cursor.goto_first_child()) {
      do {
        TSNode child = cursor.node();
        if (ts_node_is_error(child) || ts_node_is_missing(child) || ts_node_has_error(child)) {
          next = child;
          break;
        }
      } while (cursor.goto_next_sibling());
    }
    if (!next) break;
    node = *next;
  }
  TSPoint at = ts_node_start_point(node);
  if (ts_node_is_missing(node)) {
    return fmt::format("expected `{}` at line {} column {}", ts_node_type(node), at.row + 1, at.column + 1);
  }
  return fmt::format("unexpected syntax at line {} column {}", at.row + 1, at.column + 1);
}

}  // namespace

ParsedSource parse_rust(std::string_view source) {
  std::string text(source);
  std::optional<metrics::Tree> tree;
  tree.emplace(metrics::parse_source(metrics::LANG::Rust, text));
  if (ts_node_has_error(tree->get_root()) && blank_unsafe_extern_keywords(tree->get_root(), text)) {
    tree.reset();
    tree.emplace(metrics::parse_source(metrics::LANG::Rust, text));
  }
  if (ts_node_has_error(tree->get_root())) throw plugin_api::Error(describe_first_error(tree->get_root()));
  return ParsedSource{std::move(text), std::move(*tree)};
}

}  // namespace quorvix::rust_syntax
