#include "quorvix/plugin_api/hidden_strings.hpp"

#include <algorithm>
#include <bitset>
#include <cstdint>

#include <fmt/format.h>

#include "substring_automaton.hpp"

namespace quorvix::plugin_api::text {

namespace {

// Whether Rust's debugging form of a string writes the byte otherwise than as itself.
bool is_escaped(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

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
        if (is_escaped(c)) {
          escaped += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the occurrence's byte `edge` and the byte `beside` it (wrapping past the text's ends) are
// parts of one word.
bool continues_word(std::string_view text, std::size_t edge, std::size_t beside) {
  return beside < text.size() && is_word_byte(text[edge]) && is_word_byte(text[beside]);
}

// The hidden strings that end wherever the substrings of a state of the text's automaton do: the
// longest of those hidden wherever they stand, and the lengths of the shorter ones.
struct Endings {
  std::size_t longest = 0;
  std::bitset<kWordBoundStringBytes> short_lengths;

  void add(std::size_t length) {
    if (length >= kWordBoundStringBytes) longest = std::max(longest, length);
    else short_lengths.set(length);
  }

  void add(const Endings& other) {
    longest = std::max(longest, other.longest);
    short_lengths |= other.short_lengths;
  }
};

// The leftmost byte of the longest occurrence that ends at byte `end`, or the text's size when none
// does. A short one within a longer word ("p" in "package", "1" in "10") is none, which keeps the
// tool's own words readable.
std::size_t occurrence_start(std::string_view text, std::size_t end, const Endings& endings) {
  if (endings.longest > 0) return end + 1 - endings.longest;
  for (std::size_t length = kWordBoundStringBytes - 1; length > 0; --length) {
    if (!endings.short_lengths.test(length)) continue;
    const std::size_t start = end + 1 - length;
    if (!continues_word(text, start, start - 1) && !continues_word(text, end, end + 1)) return start;
  }
  return text.size();
}

}  // namespace

std::string without_hidden_strings(std::string_view text, const std::vector<std::string>& hidden) {
  // The text is short and the set may be millions of strings, of which it holds few: each string
  // is looked up in the text's automaton, and only where it ends is kept.
  const SubstringAutomaton substrings(text);
  std::vector<Endings> endings(substrings.size());
  bool any = false;
  const auto note = [&](std::string_view form) {
    const std::uint32_t state = form.empty() ? SubstringAutomaton::kNone : substrings.state_of(form);
    if (state == SubstringAutomaton::kNone) return;
    endings[state].add(form.size());
    any = true;
  };
  for (const std::string& value : hidden) {
    note(value);
    if (std::any_of(value.begin(), value.end(), is_escaped)) note(rust_debug_escaped(value));
  }
  if (!any) return std::string(text);
  // What ends where a state's substrings do ends where those of the states below it do too.
  for (const std::uint32_t state : substrings.parents_first()) {
    if (substrings.parent(state) != SubstringAutomaton::kNone) endings[state].add(endings[substrings.parent(state)]);
  }
  std::vector<std::size_t> starts(text.size());
  for (std::size_t end = 0; end < text.size(); ++end) {
    starts[end] = occurrence_start(text, end, endings[substrings.prefix_state(end)]);
  }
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
