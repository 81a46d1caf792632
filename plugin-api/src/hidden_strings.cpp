#include "quorvix/plugin_api/hidden_strings.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

#include <fmt/format.h>

namespace quorvix::plugin_api::text {

namespace {

// Rust's debugging form of a string, without the quotes around it.
std::string rust_debug_escaped(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '"': escaped += "\\\""; break;
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      case '\0': escaped += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          escaped += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

// An Aho–Corasick automaton over the hidden strings: one pass over the text finds the hidden
// strings that end at each of its bytes, longest first. A node's children are a list through their
// siblings, which keeps a node small for large sets; the root's are a table, as it is stepped to most.
class Matcher {
 public:
  void add(std::string_view pattern) {
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      std::uint32_t next = child(node, pattern[i]);
      if (next == kNone) {
        next = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(Node{.next_sibling = nodes_[node].first_child, .label = static_cast<unsigned char>(pattern[i])});
        nodes_[node].first_child = next;
        if (node == 0) root_children_[static_cast<unsigned char>(pattern[i])] = next;
      }
      node = next;
    }
    nodes_[node].length = static_cast<std::uint32_t>(pattern.size());
  }

  // Links each node to the longest proper suffix of its path that is in the trie, breadth first.
  void link() {
    std::deque<std::uint32_t> queue;
    for (std::uint32_t next = nodes_[0].first_child; next != kNone; next = nodes_[next].next_sibling) {
      queue.push_back(next);
    }
    while (!queue.empty()) {
      const std::uint32_t node = queue.front();
      queue.pop_front();
      for (std::uint32_t next = nodes_[node].first_child; next != kNone; next = nodes_[next].next_sibling) {
        const std::uint32_t fallback = step(nodes_[node].fail, static_cast<char>(nodes_[next].label));
        nodes_[next].fail = fallback;
        nodes_[next].shorter_match = nodes_[fallback].length > 0 ? fallback : nodes_[fallback].shorter_match;
        queue.push_back(next);
      }
    }
  }

  // For each byte of the text, the lengths of the hidden strings that end with it, longest first,
  // until `take` (given the byte's position and a length) takes one.
  template <typename Take>
  void match(std::string_view text, Take take) const {
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      node = step(node, text[i]);
      std::uint32_t found = nodes_[node].length > 0 ? node : nodes_[node].shorter_match;
      while (found != kNone && !take(i, nodes_[found].length)) found = nodes_[found].shorter_match;
    }
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct Node {
    std::uint32_t first_child = kNone;
    std::uint32_t next_sibling = kNone;
    std::uint32_t fail = 0;
    std::uint32_t length = 0;                // of the hidden string that ends here, if one does
    std::uint32_t shorter_match = kNone;     // the longest hidden string that is a proper suffix of this node's
    unsigned char label = 0;
  };

  std::uint32_t child(std::uint32_t node, char c) const {
    if (node == 0) return root_children_[static_cast<unsigned char>(c)];
    std::uint32_t next = nodes_[node].first_child;
    while (next != kNone && nodes_[next].label != static_cast<unsigned char>(c)) next = nodes_[next].next_sibling;
    return next;
  }

  std::uint32_t step(std::uint32_t node, char c) const {
    while (true) {
      const std::uint32_t next = child(node, c);
      if (next != kNone) return next;
      if (node == 0) return 0;
      node = nodes_[node].fail;
    }
  }

  std::vector<Node> nodes_{Node{}};
  std::array<std::uint32_t, 256> root_children_ = [] {
    std::array<std::uint32_t, 256> none{};
    none.fill(kNone);
    return none;
  }();
};

bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the occurrence's byte `edge` and the byte `beside` it (wrapping past the text's ends) are
// parts of one word.
bool continues_word(std::string_view text, std::size_t edge, std::size_t beside) {
  return beside < text.size() && is_word_byte(text[edge]) && is_word_byte(text[beside]);
}

// Which pairs of adjacent bytes a text holds: a string with a pair the text lacks cannot be in it,
// which keeps the automaton to the few strings of a large set that may matter.
class BytePairs {
 public:
  explicit BytePairs(std::string_view text) : seen_(1 << 16) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      seen_[index(text[i], text[i])] = true;  // a lone byte, for strings of one byte
      if (i + 1 < text.size()) seen_[index(text[i], text[i + 1])] = true;
    }
  }

  bool may_hold(std::string_view value) const {
    if (value.size() == 1) return seen_[index(value[0], value[0])];
    for (std::size_t i = 0; i + 1 < value.size(); ++i) {
      if (!seen_[index(value[i], value[i + 1])]) return false;
    }
    return true;
  }

 private:
  static std::size_t index(char first, char second) {
    return static_cast<std::size_t>(static_cast<unsigned char>(first)) << 8 | static_cast<unsigned char>(second);
  }

  std::vector<bool> seen_;
};

}  // namespace

std::string without_hidden_strings(std::string_view text, const std::vector<std::string>& hidden) {
  const BytePairs pairs(text);
  Matcher matcher;
  bool any = false;
  for (const std::string& value : hidden) {
    for (const std::string& form : {value, rust_debug_escaped(value)}) {
      if (form.empty() || form.size() > text.size() || !pairs.may_hold(form)) continue;
      matcher.add(form);
      any = true;
    }
  }
  if (!any) return std::string(text);
  matcher.link();
  // The leftmost byte of an occurrence that ends at each byte; a short one within a longer word
  // ("p" in "package", "1" in "10") is none, which keeps the tool's own words readable.
  std::vector<std::size_t> starts(text.size(), text.size());
  matcher.match(text, [&](std::size_t end, std::uint32_t length) {
    const std::size_t start = end + 1 - length;
    const bool within_word = continues_word(text, start, start - 1) || continues_word(text, end, end + 1);
    if (length < kWordBoundStringBytes && within_word) return false;
    starts[end] = start;
    return true;
  });
  std::vector<bool> hidden_byte(text.size());
  std::size_t reach = text.size();  // the leftmost byte covered by an occurrence ending at or after i
  for (std::size_t i = text.size(); i > 0; --i) {
    reach = std::min(reach, starts[i - 1]);
    hidden_byte[i - 1] = reach <= i - 1;
  }
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!hidden_byte[i]) shown += text[i];
    else if (i == 0 || !hidden_byte[i - 1]) shown += "…";
  }
  return shown;
}

}  // namespace quorvix::plugin_api::text
