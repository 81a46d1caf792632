#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvix::plugin_rust {

// One `/`-separated part of a workspace member pattern, read and matched as the glob crate that
// cargo expands the members with reads it under its default options: `?` is one character (a
// Unicode scalar, not a byte), `*` any run of characters (a leading dot included), `[...]` a class
// of characters and ranges and `[!...]` its complement (`^` is a character like any other, and so
// is `\`), and `**` alone stands for any depth of directories.
class GlobComponent {
 public:
  // Nothing where the glob crate refuses the text: a `[` that no class closes, `***`, or `**`
  // beside other characters.
  static std::optional<GlobComponent> parse(std::string_view text);

  bool is_any_depth() const;
  // The text, when the component holds no wildcard and so names one entry.
  std::optional<std::string> literal() const;
  // A component that begins with a literal dot also matches `.` and `..`, which no listing holds.
  bool starts_with_dot() const;
  // Whether the name fits; a name that is not UTF-8 never does.
  bool matches(std::string_view name) const;

  // What the component is read into, by the reader that is_valid_glob shares.
  struct Token {
    enum class Kind { character, any_character, any_sequence, any_depth, within, outside };
    Kind kind;
    char32_t character = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // of a class; a single character is a range of one
  };

 private:
  explicit GlobComponent(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::vector<Token> tokens_;
};

// Whether the glob crate accepts the whole pattern, which it reads once before splitting it at `/`.
bool is_valid_glob(std::string_view pattern);

}  // namespace quorvix::plugin_rust
