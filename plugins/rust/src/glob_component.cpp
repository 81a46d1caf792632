/*
 * Splits one workspace member pattern component into tokens and matches directory names against
 * them. parse decodes the text as UTF-8 and hands it to tokenize, which rejects text the glob
 * crate refuses; the kept tokens then serve matches, literal, is_any_depth and starts_with_dot.
 * matches decodes the name the same way and walks tokens and characters together, backing up to
 * the most recent `*` on a mismatch. is_valid_glob runs the same tokenizer over a whole pattern,
 * `/` included.
 */
#include "glob_component.hpp"

#include <algorithm>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace {

using Token = GlobComponent::Token;
using Kind = Token::Kind;

// The characters and ranges between a class's brackets: `a-z` is a range wherever a character
// stands on each side of the `-`, and every other character stands for itself.
std::vector<std::pair<char32_t, char32_t>> class_ranges(std::u32string_view inside) {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  // Only three characters with `-` in the middle make a range, so `a-c-` gives (a,c) and then `-`
  // alone, and a leading `-` stands for itself; a range written high to low, such as `z-a`, holds
  // no character.
  for (std::size_t i = 0; i < inside.size();) {
    if (i + 3 <= inside.size() && inside[i + 1] == U'-') {
      ranges.emplace_back(inside[i], inside[i + 2]);
      i += 3;
    } else {
      ranges.emplace_back(inside[i], inside[i]);
      i += 1;
    }
  }
  return ranges;
}

// The tokens of a pattern, as the glob crate reads them; `/` only decides where `**` may stand.
// A `]` right after `[` or `[!` belongs to the class.
std::optional<std::vector<Token>> tokenize(std::u32string_view chars) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    if (c == U'?') {
      tokens.push_back({Kind::any_character, 0, {}});
      ++i;
    } else if (c == U'*') {
      const std::size_t start = i;
      while (i < chars.size() && chars[i] == U'*') ++i;
      const std::size_t count = i - start;
      // Two stars count as `**` only when a `/` or an end of the text lies on each side; a `/`
      // after it is consumed with it, so inside one component `**` must stand alone.
      if (count > 2) return std::nullopt;
      if (count == 1) {
        tokens.push_back({Kind::any_sequence, 0, {}});
        continue;
      }
      if (start > 0 && chars[start - 1] != U'/') return std::nullopt;
      if (i < chars.size() && chars[i] != U'/') return std::nullopt;
      if (i < chars.size()) ++i;
      tokens.push_back({Kind::any_depth, 0, {}});
    } else if (c == U'[') {
      // `[!` needs room for at least one class character and a `]`, and `[` needs the same; `[!]`
      // or `[]` at the end of the text fits neither and is refused.
      const bool outside = i + 4 <= chars.size() && chars[i + 1] == U'!';
      const bool within = !outside && i + 3 <= chars.size() && chars[i + 1] != U'!';
      if (!outside && !within) return std::nullopt;
      const std::size_t first = i + (outside ? 2 : 1);
      // The search starts one past the first class character, so a `]` there belongs to the class:
      // `[]a]` is a class of `]` and `a`.
      const std::size_t close = chars.find(U']', first + 1);
      if (close == std::u32string_view::npos) return std::nullopt;
      tokens.push_back({outside ? Kind::outside : Kind::within, 0, class_ranges(chars.substr(first, close - first))});
      i = close + 1;
    } else {
      tokens.push_back({Kind::character, c, {}});
      ++i;
    }
  }
  return tokens;
}

bool is_sequence(const Token& token) { return token.kind == Kind::any_sequence || token.kind == Kind::any_depth; }

bool in_class(const Token& token, char32_t c) {
  return std::any_of(token.ranges.begin(), token.ranges.end(),
                     [c](const auto& range) { return range.first <= c && c <= range.second; });
}

bool fits(const Token& token, char32_t c) {
  switch (token.kind) {
    case Kind::character:
      return c == token.character;
    case Kind::within:
      return in_class(token, c);
    case Kind::outside:
      return !in_class(token, c);
    default:
      // `?`, `*` and `**` fit any one character; matches checks for `*` and `**` first, so they
      // never reach this.
      return true;
  }
}

}  // namespace

std::optional<GlobComponent> GlobComponent::parse(std::string_view text) {
  const auto chars = plugin_api::text::decode_utf8(text);
  if (!chars) return std::nullopt;
  auto tokens = tokenize(*chars);
  if (!tokens) return std::nullopt;
  return GlobComponent(std::move(*tokens));
}

bool GlobComponent::is_any_depth() const {
  return std::any_of(tokens_.begin(), tokens_.end(), [](const Token& token) { return token.kind == Kind::any_depth; });
}

std::optional<std::string> GlobComponent::literal() const {
  std::string text;
  for (const auto& token : tokens_) {
    if (token.kind != Kind::character) return std::nullopt;
    plugin_api::text::append_utf8(text, token.character);
  }
  return text;
}

bool GlobComponent::starts_with_dot() const {
  return !tokens_.empty() && tokens_.front().kind == Kind::character && tokens_.front().character == U'.';
}

// Left to right, going back only to just after the last `*`, which is enough where every other
// token is one character: time linear in the name for each `*`.
bool GlobComponent::matches(std::string_view name) const {
  const auto chars = plugin_api::text::decode_utf8(name);
  if (!chars) return false;
  std::size_t token = 0, at = 0;
  std::optional<std::size_t> star_token, star_at;
  while (at < chars->size()) {
    // A `*` or `**` first matches nothing and remembers where it stood, so a later mismatch can
    // widen it.
    if (token < tokens_.size() && is_sequence(tokens_[token])) {
      star_token = token++;
      star_at = at;
    } else if (token < tokens_.size() && fits(tokens_[token], (*chars)[at])) {
      ++token;
      ++at;
    } else if (star_token) {
      // On a mismatch the last `*` takes one more character and matching resumes after it: for
      // `*b` against `ab`, `b` fails on `a`, the star takes `a`, then `b` fits.
      token = *star_token + 1;
      at = ++*star_at;
    } else {
      return false;
    }
  }
  while (token < tokens_.size() && is_sequence(tokens_[token])) ++token;
  return token == tokens_.size();
}

bool is_valid_glob(std::string_view pattern) {
  const auto chars = plugin_api::text::decode_utf8(pattern);
  return chars && tokenize(*chars).has_value();
}

}  // namespace quorvix::plugin_rust
