/*
 * Records the sorted file offsets where any of the given words begins in a slice of text, so
 * `within` can tell by binary search whether a node's byte span holds one of them.
 */
#include "quorvix/rust_syntax/word_starts.hpp"

#include <algorithm>

namespace quorvix::rust_syntax {

WordStarts::WordStarts(std::string_view text, std::initializer_list<std::string_view> words, std::uint32_t offset) {
  for (std::string_view word : words) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      starts_.push_back(offset + static_cast<std::uint32_t>(at));
    }
  }
  std::sort(starts_.begin(), starts_.end());
}

bool WordStarts::within(TSNode node) const {
  const auto first = std::lower_bound(starts_.begin(), starts_.end(), ts_node_start_byte(node));
  return first != starts_.end() && *first < ts_node_end_byte(node);
}

}  // namespace quorvix::rust_syntax
