#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvix::plugin_api::text {

// The suffix automaton of a text: a state for each set of its substrings that end at the same
// places in it. Whether a string occurs in the text takes a step for each of its bytes, however
// many strings are asked about, in memory linear in the text alone.
class SubstringAutomaton {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit SubstringAutomaton(std::string_view text);

  std::size_t size() const { return states_.size(); }

  // The state of the substrings that `value` is one of, or kNone when the text holds no `value`.
  // The empty string is the root's.
  std::uint32_t state_of(std::string_view value) const;

  // The state of the text's first `end + 1` bytes. The substrings that end at byte `end` are those
  // of this state and of the states above it, through parent after parent.
  std::uint32_t prefix_state(std::size_t end) const { return prefix_states_[end]; }

  // The state of the longest suffixes of this state's substrings that end at more places; kNone for
  // the root.
  std::uint32_t parent(std::uint32_t state) const { return states_[state].parent; }

  // Every state, each after its parent.
  std::vector<std::uint32_t> parents_first() const;

 private:
  struct Edge {
    unsigned char byte = 0;
    std::uint32_t to = kNone;
  };

  struct State {
    std::uint32_t length = 0;  // of its longest substring
    std::uint32_t parent = kNone;
    std::vector<Edge> edges;   // sorted by byte
  };

  std::uint32_t next(std::uint32_t state, unsigned char byte) const;
  void set_next(std::uint32_t state, unsigned char byte, std::uint32_t to);
  std::uint32_t append(unsigned char byte, std::uint32_t last);

  std::vector<State> states_{State{}};
  std::vector<std::uint32_t> prefix_states_;
};

}  // namespace quorvix::plugin_api::text
