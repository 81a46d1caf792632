#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorvix::plugin_rust {

// A place in a text: 1-based line, and column counted in characters.
struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Where the tables and arrays of a TOML text would nest deeper than `max_depth`, judged from its
// punctuation alone, before a parser builds (and recursively walks) the tree: every bracket and
// every dot outside strings and comments may open a level. It never judges a text shallower than
// it is, and overestimates by at most one level per bracket (a float's dot). Nothing when it stays
// within `max_depth`.
std::optional<TextPlace> place_too_deep(std::string_view text, std::size_t max_depth);

// How many keys, values and tables a TOML text may hold at most, judged from its punctuation
// alone (every comma, `=`, opening bracket and dot outside strings and comments), so that a text
// of millions of tiny values is known before a parser spends hundreds of bytes on each.
std::size_t count_toml_parts(std::string_view text);

}  // namespace quorvix::plugin_rust
