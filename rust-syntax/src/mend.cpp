#include "mend.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvix/metrics/node.hpp"
#include "tokens.hpp"

namespace quorvix::rust_syntax {

namespace {

class Rewriter {
 public:
  Rewriter(std::vector<Token> tokens, std::string& text) : tokens_(std::move(tokens)), text_(text) {}

  std::size_t size() const { return tokens_.size(); }
  const Token& token(std::size_t i) const { return tokens_[i]; }
  std::string_view text_of(std::size_t i) const {
    return i < tokens_.size() ? std::string_view(text_).substr(tokens_[i].start, tokens_[i].end - tokens_[i].start)
                              : std::string_view();
  }
  std::string_view text_before(std::size_t i) const { return i > 0 ? text_of(i - 1) : std::string_view(); }

  // Spaces over the range, line breaks kept.
  void blank(std::uint32_t start, std::uint32_t end) {
    for (std::uint32_t at = start; at < end; ++at) {
      if (text_[at] != '\n' && text_[at] != '\r') text_[at] = ' ';
    }
    changed_ = true;
  }
  void blank(std::size_t i) { blank(tokens_[i].start, tokens_[i].end); }

  void rewrite(std::uint32_t start, std::string_view replacement) {
    text_.replace(start, replacement.size(), replacement);
    changed_ = true;
  }

  // A keyword the grammar would read where Rust reads a name becomes a name of the same length.
  void disguise_as_name(std::size_t i) {
    text_[tokens_[i].start] = '_';
    changed_ = true;
  }

  bool changed() const { return changed_; }
  std::string_view text() const { return text_; }

 private:
  std::vector<Token> tokens_;
  std::string& text_;
  bool changed_ = false;
};

// Edition-2024 `unsafe extern` blocks: the block's `unsafe`, and `safe` before a `fn` or
// `static` directly inside it.
void blank_unsafe_extern_keywords(Rewriter& code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.text_of(i) != "unsafe" || code.text_of(i + 1) != "extern") continue;
    std::size_t open = i + 2;
    if (open < code.size() && code.token(open).string) ++open;
    if (code.text_of(open) != "{") continue;
    code.blank(i);
    std::size_t depth = 0;
    for (std::size_t j = open; j < code.size(); ++j) {
      std::string_view token = code.text_of(j);
      if (token == "{") ++depth;
      if (token == "}" && --depth == 0) break;
      if (depth == 1 && token == "safe" && (code.text_of(j + 1) == "fn" || code.text_of(j + 1) == "static")) code.blank(j);
    }
  }
}

// `try` is a name in edition 2015 (`try!(...)`, `mod try`, `try::f()`); from 2018 on it is
// reserved and only starts a `try { ... }` block, so no edition needs to be known.
// `raw` after `&` is the raw-borrow keyword only before `const` or `mut`; else it is a name.
void disguise_contextual_keywords(Rewriter& code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    std::string_view token = code.text_of(i);
    if (token == "try" && code.text_of(i + 1) != "{") code.disguise_as_name(i);
    if (token == "raw" && (code.text_before(i) == "&" || code.text_before(i) == "&&") &&
        code.text_of(i + 1) != "const" && code.text_of(i + 1) != "mut") {
      code.disguise_as_name(i);
    }
  }
}

bool is_primitive_type(std::string_view name) {
  static constexpr std::array<std::string_view, 17> kNames{"bool", "char", "str",  "f32",  "f64",   "i8",
                                                           "i16",  "i32",  "i64",  "i128", "isize", "u8",
                                                           "u16",  "u32",  "u64",  "u128", "usize"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Names the grammar reserves for itself in places where Rust allows others: a struct named
// like a primitive type in a struct expression (`u128 { hi, lo }`), and the unit type on the
// left of a where predicate (`where (): Trait`), which becomes a type name of two letters.
void disguise_types_the_grammar_reserves(Rewriter& code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.token(i).in_error && is_primitive_type(code.text_of(i)) && code.text_of(i + 1) == "{") {
      code.disguise_as_name(i);
    }
    if (code.text_of(i) == "(" && code.text_of(i + 1) == ")" && code.text_of(i + 2) == ":" &&
        code.token(i + 1).start == code.token(i).end) {
      code.rewrite(code.token(i).start, "_0");
    }
  }
}

// An empty generic argument list (`Result<>`, `f::<>()`), which the grammar does not know.
void blank_empty_generic_lists(Rewriter& code) {
  for (std::size_t i = 0; i + 1 < code.size(); ++i) {
    if (code.text_of(i) != "<" || code.text_of(i + 1) != ">") continue;
    std::size_t first = code.text_before(i) == "::" ? i - 1 : i;
    code.blank(code.token(first).start, code.token(i + 1).end);
  }
}

// A visibility on a foreign type (`pub type Handle;` in an `extern` block), which the grammar
// only knows without one.
void blank_visibility_of_foreign_types(Rewriter& code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (!code.token(i).in_error || code.text_of(i) != "pub") continue;
    // `pub`, or a one-word restriction such as `pub(crate)`.
    std::size_t next = code.text_of(i + 1) == "(" && code.text_of(i + 3) == ")" ? i + 4 : i + 1;
    if (code.text_of(next) != "type") continue;
    code.blank(code.token(i).start, code.token(next - 1).end);
  }
}

// `auto trait` declarations (unstable, so usually behind a cfg), whose `auto` the grammar does
// not know; without it the item is an ordinary trait.
void blank_auto_of_traits(Rewriter& code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.token(i).in_error && code.text_of(i) == "auto" && code.text_of(i + 1) == "trait") code.blank(i);
  }
}

// Underscores in the `\u{...}` escape of a character literal, which the grammar's literal
// does not allow; the digit 0 keeps the literal's length.
void fill_underscores_in_char_escapes(Rewriter& code) {
  const std::string_view text = code.text();
  for (std::size_t at = text.find("'\\u{"); at != std::string_view::npos; at = text.find("'\\u{", at + 1)) {
    std::size_t close = text.find("}'", at);
    if (close == std::string_view::npos) return;
    std::string_view digits = text.substr(at + 4, close - at - 4);
    if (digits.find_first_not_of("0123456789abcdefABCDEF_") != std::string_view::npos) continue;
    for (std::size_t underscore = digits.find('_'); underscore != std::string_view::npos;
         underscore = digits.find('_', underscore + 1)) {
      code.rewrite(static_cast<std::uint32_t>(at + 4 + underscore), "0");
    }
  }
}

// A closure whose body is `..=end`: the grammar knows `..end` there but not `..=end`.
void loosen_inclusive_ranges_after_closure_bars(Rewriter& code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (!code.token(i).in_error || code.text_of(i) != "..=") continue;
    if (code.text_before(i) == "|" || code.text_before(i) == "||") code.blank(code.token(i).end - 1, code.token(i).end);
  }
}

// Attributes where the grammar allows none (on the fields of a struct pattern) end up inside
// an ERROR node; without them the rest parses. Only their paths are lost, which name no module.
void blank_attributes_in_errors(TSNode root, Rewriter& code) {
  std::vector<std::pair<TSNode, bool>> pending{{root, false}};
  metrics::Cursor cursor(root);
  while (!pending.empty()) {
    auto [node, in_error] = pending.back();
    pending.pop_back();
    if (in_error && metrics::kind_is(node, "attribute_item")) {
      code.blank(ts_node_start_byte(node), ts_node_end_byte(node));
      continue;
    }
    bool below_error = in_error || ts_node_is_error(node);
    std::size_t first = pending.size();
    metrics::act_on_child(cursor, node, [&](TSNode child) {
      if (below_error || ts_node_has_error(child)) pending.emplace_back(child, below_error);
      return true;
    });
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
}

}  // namespace

bool mend_unknown_syntax(TSNode root, std::string& text) {
  Rewriter code(code_tokens(root), text);
  blank_unsafe_extern_keywords(code);
  disguise_contextual_keywords(code);
  loosen_inclusive_ranges_after_closure_bars(code);
  disguise_types_the_grammar_reserves(code);
  blank_visibility_of_foreign_types(code);
  blank_auto_of_traits(code);
  blank_empty_generic_lists(code);
  blank_attributes_in_errors(root, code);
  fill_underscores_in_char_escapes(code);
  return code.changed();
}

}  // namespace quorvix::rust_syntax
