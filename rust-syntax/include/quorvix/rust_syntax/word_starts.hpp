#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace quorvix::rust_syntax {

// Where some words begin in the text of a syntax tree. A search for what can only be written
// with one of them passes over every node whose text holds none, and with it the node's whole
// subtree.
class WordStarts {
 public:
  // The words within `text`, the part of the tree's source that begins at byte `offset`.
  WordStarts(std::string_view text, std::initializer_list<std::string_view> words, std::uint32_t offset = 0);

  // Whether one of the words begins inside the node's text.
  bool within(TSNode node) const;

 private:
  std::vector<std::uint32_t> starts_;
};

}  // namespace quorvix::rust_syntax
