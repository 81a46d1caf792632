#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::plugin_api::text {

// The text with every occurrence of a hidden string, as written or in the escaped form in which
// Rust's debugging output quotes it ("a\"b", "line\n"), shown as "…". Where occurrences overlap or
// one holds another, the whole stretch they cover becomes one "…", so no piece of any is left.
// An occurrence of a string shorter than kWordBoundStringBytes that is part of a longer word
// (letters, digits and "_" on both sides of an end: "p" in "package", "1" in "10") is none, so that
// short values leave the text around them readable; longer strings are hidden wherever they stand,
// as a tool may glue them to a word of its own ("v" before a version).
// Empty strings hide nothing. Takes time linear in the text and the strings' total length, and
// memory linear in the text alone, for sets of millions of strings.
inline constexpr std::size_t kWordBoundStringBytes = 8;

std::string without_hidden_strings(std::string_view text, const std::vector<std::string>& hidden);

}  // namespace quorvix::plugin_api::text
