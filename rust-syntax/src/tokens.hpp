#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace quorvix::rust_syntax {

// A token of the tree: a node without children, or a literal or comment taken whole.
struct Token {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool comment = false;
  bool string = false;
  bool in_error = false;  // below an ERROR node
};

// The tokens of the tree in source order, empty ones left out.
std::vector<Token> tokens_of(TSNode root);

// The tokens without comments.
std::vector<Token> code_tokens(TSNode root);

// The 1-based line and column of a byte offset, as the grammar counts them (columns in bytes).
std::string line_and_column(std::string_view text, std::uint32_t offset);

}  // namespace quorvix::rust_syntax
