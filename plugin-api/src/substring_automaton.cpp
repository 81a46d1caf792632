#include "substring_automaton.hpp"

#include <algorithm>

namespace quorvix::plugin_api::text {

namespace {

// Where the edge for `byte` is in a state's sorted edges, or would go.
template <typename Edges>
auto edge_place(Edges& edges, unsigned char byte) {
  return std::lower_bound(edges.begin(), edges.end(), byte,
                          [](const auto& edge, unsigned char b) { return edge.byte < b; });
}

}  // namespace

SubstringAutomaton::SubstringAutomaton(std::string_view text) {
  states_.reserve(2 * text.size() + 1);
  prefix_states_.reserve(text.size());
  std::uint32_t last = 0;
  for (char c : text) {
    last = append(static_cast<unsigned char>(c), last);
    prefix_states_.push_back(last);
  }
}

std::uint32_t SubstringAutomaton::state_of(std::string_view value) const {
  std::uint32_t state = 0;
  for (std::size_t i = 0; i < value.size() && state != kNone; ++i) {
    state = next(state, static_cast<unsigned char>(value[i]));
  }
  return state;
}

std::vector<std::uint32_t> SubstringAutomaton::parents_first() const {
  // A parent's substrings are shorter than its children's, so ordering by length will do.
  std::vector<std::uint32_t> starts(prefix_states_.size() + 2);
  for (const State& state : states_) ++starts[state.length + 1];
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<std::uint32_t> ordered(states_.size());
  for (std::uint32_t state = 0; state < states_.size(); ++state) ordered[starts[states_[state].length]++] = state;
  return ordered;
}

std::uint32_t SubstringAutomaton::next(std::uint32_t state, unsigned char byte) const {
  const std::vector<Edge>& edges = states_[state].edges;
  const auto found = edge_place(edges, byte);
  return found != edges.end() && found->byte == byte ? found->to : kNone;
}

void SubstringAutomaton::set_next(std::uint32_t state, unsigned char byte, std::uint32_t to) {
  std::vector<Edge>& edges = states_[state].edges;
  const auto found = edge_place(edges, byte);
  if (found != edges.end() && found->byte == byte) found->to = to;
  else edges.insert(found, Edge{byte, to});
}

// Extends the automaton of the text up to `last`'s substrings by one byte; returns the new whole
// text's state.
std::uint32_t SubstringAutomaton::append(unsigned char byte, std::uint32_t last) {
  const auto whole = static_cast<std::uint32_t>(states_.size());
  states_.push_back(State{.length = states_[last].length + 1, .parent = kNone, .edges = {}});
  std::uint32_t state = last;
  for (; state != kNone && next(state, byte) == kNone; state = states_[state].parent) set_next(state, byte, whole);
  if (state == kNone) {
    states_[whole].parent = 0;
    return whole;
  }
  const std::uint32_t reached = next(state, byte);
  if (states_[reached].length == states_[state].length + 1) {
    states_[whole].parent = reached;
    return whole;
  }
  // `reached` holds longer substrings that end at fewer places than those up to this state's
  // length and the byte now do: those go to a state of their own.
  const auto shorter = static_cast<std::uint32_t>(states_.size());
  State split{.length = states_[state].length + 1, .parent = states_[reached].parent, .edges = states_[reached].edges};
  states_.push_back(std::move(split));
  for (; state != kNone && next(state, byte) == reached; state = states_[state].parent) set_next(state, byte, shorter);
  states_[reached].parent = shorter;
  states_[whole].parent = shorter;
  return whole;
}

}  // namespace quorvix::plugin_api::text
