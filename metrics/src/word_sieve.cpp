#include "quorvix/metrics/word_sieve.hpp"

#include <algorithm>

namespace quorvix::metrics {

WordSieve::WordSieve(std::string_view source, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    for (auto at = source.find(word); at != std::string_view::npos; at = source.find(word, at + word.size())) {
      offsets_.push_back(static_cast<std::uint32_t>(at));
    }
  }
  std::sort(offsets_.begin(), offsets_.end());
  next_ = offsets_.begin();
}

bool WordSieve::may_hold(TSNode node) {
  // Node starts never decrease in document order, so the search resumes where it stopped.
  next_ = std::lower_bound(next_, offsets_.cend(), ts_node_start_byte(node));
  return (next_ != offsets_.cend() && *next_ < ts_node_end_byte(node)) || ts_node_has_error(node);
}

}  // namespace quorvix::metrics
