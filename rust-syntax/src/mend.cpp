#include "mend.hpp"

#include <algorithm>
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

  // A keyword the grammar would read where Rust reads a name becomes a name of the same length.
  void disguise_as_name(std::size_t i) {
    text_[tokens_[i].start] = '_';
    changed_ = true;
  }

  bool changed() const { return changed_; }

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
  blank_attributes_in_errors(root, code);
  return code.changed();
}

}  // namespace quorvix::rust_syntax
