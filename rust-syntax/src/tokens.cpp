/*
 * Flattens a tree into its tokens in source order with a cursor walk instead of recursion. String,
 * char and comment nodes are taken whole even when the grammar gives them children, and each token
 * records whether it lies under an ERROR node. code_tokens drops the comments, and line_and_column
 * turns a byte offset into the 1-based place used in messages.
 */
#include "tokens.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "quorvix/metrics/node.hpp"

namespace quorvix::rust_syntax {

namespace {

bool is_whole_token(std::string_view kind) {
  return kind == "string_literal" || kind == "raw_string_literal" || kind == "char_literal" ||
         kind == "line_comment" || kind == "block_comment";
}

}  // namespace

std::vector<Token> tokens_of(TSNode root) {
  std::vector<Token> tokens;
  metrics::Cursor cursor(root);
  // This counts the ERROR ancestors of the cursor. It goes up when the cursor enters an ERROR's
  // children and down when the cursor climbs back to one.
  std::uint32_t errors_above = 0;
  while (true) {
    TSNode node = cursor.node();
    std::string_view kind = ts_node_type(node);
    bool whole = is_whole_token(kind);
    if (whole || ts_node_child_count(node) == 0) {
      // Zero-width nodes, such as MISSING ones, give no token.
      if (ts_node_end_byte(node) > ts_node_start_byte(node)) {
        tokens.push_back({ts_node_start_byte(node), ts_node_end_byte(node),
                          kind == "line_comment" || kind == "block_comment", whole && !kind.ends_with("comment"),
                          errors_above > 0 || ts_node_is_error(node)});
      }
    } else if (cursor.goto_first_child()) {
      if (ts_node_is_error(node)) ++errors_above;
      continue;
    }
    while (!cursor.goto_next_sibling()) {
      if (!cursor.goto_parent()) return tokens;
      if (ts_node_is_error(cursor.node())) --errors_above;
    }
  }
}

std::vector<Token> code_tokens(TSNode root) {
  std::vector<Token> tokens = tokens_of(root);
  std::erase_if(tokens, [](const Token& token) { return token.comment; });
  return tokens;
}

std::string line_and_column(std::string_view text, std::uint32_t offset) {
  std::string_view before = text.substr(0, std::min<std::size_t>(offset, text.size()));
  auto line = std::count(before.begin(), before.end(), '\n') + 1;
  std::size_t feed = before.rfind('\n');
  std::size_t column = feed == std::string_view::npos ? before.size() + 1 : before.size() - feed;
  return fmt::format("line {} column {}", line, column);
}

}  // namespace quorvix::rust_syntax
