#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace quorvix::graph {

// The positions of the texts in stable byte order.
inline std::vector<std::uint32_t> byte_order(const std::vector<std::string_view>& texts) {
  // Sorting the views themselves, not positions pointing at them, spares an indirection per compare.
  std::vector<std::pair<std::string_view, std::uint32_t>> sorted;
  sorted.reserve(texts.size());
  for (std::uint32_t position = 0; position < texts.size(); ++position) sorted.emplace_back(texts[position], position);
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::uint32_t> order;
  order.reserve(sorted.size());
  for (const auto& entry : sorted) order.push_back(entry.second);
  return order;
}

// Distinct texts numbered 0, 1, 2... in order of first sight. The graph passes look up every
// edge endpoint, millions of long paths. The table keeps its own copy of each text, back to back
// in one buffer, and slots of a hash fragment and a number: a look-up touches a slot and a few
// bytes in two compact arrays, where views would lead into texts scattered over the whole graph.
class TextNumbers {
 public:
  explicit TextNumbers(std::size_t expected = 0) {
    starts_.push_back(0);
    rehash(capacity_for(expected));
  }

  // The text's number, adding it when new.
  std::uint32_t number(std::string_view text) { return number(text, hash_of(text)); }

  // Calls on_number(i, number) for i = 0, 1... count - 1 with the number of text_at(i), adding the
  // new texts in that order. Each text is fetched and hashed a few steps ahead and its slot
  // prefetched, then the table's copy of the text the slot names, so the cache misses of
  // successive look-ups overlap instead of queueing; a text equal to the one before it (edges
  // sorted by source repeat it) takes that number without a look-up. on_number may change the
  // texts already given to it.
  template <typename TextAt, typename OnNumber>
  void number_each(std::size_t count, TextAt text_at, OnNumber on_number) {
    constexpr std::size_t kAhead = 8;
    std::array<std::size_t, kAhead> hashes{};
    std::array<bool, kAhead> repeats{};
    const auto start = [&](std::size_t i) {
      const std::string_view text = text_at(i);
      repeats[i % kAhead] = i > 0 && text == text_at(i - 1);
      if (repeats[i % kAhead]) return;
      hashes[i % kAhead] = hash_of(text);
      __builtin_prefetch(&slots_[hashes[i % kAhead] & (slots_.size() - 1)]);
    };
    // Half way, the slot has arrived: the copy of the text it names is fetched for the comparison.
    const auto fetch_slot_text = [&](std::size_t at) {
      if (repeats[at]) return;
      const Slot& slot = slots_[hashes[at] & (slots_.size() - 1)];
      if (slot.number != kEmpty) __builtin_prefetch(bytes_.data() + starts_[slot.number]);
    };
    for (std::size_t i = 0; i < count && i < kAhead; ++i) start(i);
    std::uint32_t previous = kEmpty;
    for (std::size_t i = 0; i < count; ++i) {
      const bool repeat = repeats[i % kAhead];
      const std::size_t hash = hashes[i % kAhead];
      if (i + kAhead / 2 < count) fetch_slot_text((i + kAhead / 2) % kAhead);
      if (i + kAhead < count) start(i + kAhead);
      if (i + 2 * kAhead < count) __builtin_prefetch(text_at(i + 2 * kAhead).data());
      if (!repeat) previous = number(text_at(i), hash);
      on_number(i, previous);
    }
  }

  // The numbers of text_at(0), text_at(1)... text_at(count - 1), as number_each gives them.
  template <typename TextAt>
  std::vector<std::uint32_t> numbers(std::size_t count, TextAt text_at) {
    std::vector<std::uint32_t> found(count);
    number_each(count, text_at, [&](std::size_t i, std::uint32_t number) { found[i] = number; });
    return found;
  }

  std::optional<std::uint32_t> find(std::string_view text) const {
    const std::uint32_t found = slots_[slot_of(text, hash_of(text))].number;
    if (found == kEmpty) return std::nullopt;
    return found;
  }

  std::size_t size() const { return starts_.size() - 1; }
  // Valid until the next text is added.
  std::string_view text(std::uint32_t number) const {
    return std::string_view(bytes_).substr(starts_[number], starts_[number + 1] - starts_[number]);
  }

  // Each number's position among the texts in byte order, so that keys made of texts sort and
  // compare as small integers instead of long paths with shared prefixes.
  std::vector<std::uint32_t> byte_order_ranks() const {
    std::vector<std::string_view> texts;
    texts.reserve(size());
    for (std::uint32_t number = 0; number < size(); ++number) texts.push_back(text(number));
    const std::vector<std::uint32_t> order = byte_order(texts);
    std::vector<std::uint32_t> rank(texts.size());
    for (std::uint32_t position = 0; position < order.size(); ++position) rank[order[position]] = position;
    return rank;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // The hash's high half tells most different texts apart without reading the text.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t number = kEmpty;
  };

  static std::size_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }
  static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(std::uint64_t{hash} >> 32); }

  std::uint32_t number(std::string_view text, std::size_t hash) {
    Slot& slot = slots_[slot_of(text, hash)];
    if (slot.number != kEmpty) return slot.number;
    const auto added = static_cast<std::uint32_t>(size());
    slot = {tag_of(hash), added};
    bytes_.append(text);
    starts_.push_back(bytes_.size());
    if (size() * 2 > slots_.size()) rehash(slots_.size() * 2);
    return added;
  }

  static std::size_t capacity_for(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    return capacity;
  }

  // The slot holding the text, else the empty slot where it belongs.
  std::size_t slot_of(std::string_view wanted, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.number == kEmpty || (slot.tag == tag && text(slot.number) == wanted)) return at;
    }
  }

  // The slots keep only part of each hash: the texts are hashed again into the larger table.
  void rehash(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (std::uint32_t number = 0; number < size(); ++number) {
      const std::size_t hash = hash_of(text(number));
      std::size_t at = hash & mask;
      while (slots_[at].number != kEmpty) at = (at + 1) & mask;
      slots_[at] = {tag_of(hash), number};
    }
  }

  std::vector<Slot> slots_;
  std::string bytes_;
  std::vector<std::size_t> starts_;
};

}  // namespace quorvix::graph
