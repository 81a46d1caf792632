#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace quorvix::metrics {

// Lets a walk that looks for nodes spelled with one of a few keywords skip every subtree
// that cannot hold one. In a tree without errors such a node holds its keyword's bytes; where
// the parser recovered from an error a keyword may be missing, so those subtrees are kept.
// Nodes must be asked about in document order.
class WordSieve {
 public:
  WordSieve(std::string_view source, std::initializer_list<std::string_view> words);

  bool may_hold(TSNode node);

 private:
  std::vector<std::uint32_t> offsets_;  // where a word starts, ascending
  std::vector<std::uint32_t>::const_iterator next_;
};

}  // namespace quorvix::metrics
