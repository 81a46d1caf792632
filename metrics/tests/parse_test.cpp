/*
 * Checks two things. First, an incremental reparse after text is removed must give the same tree
 * as a fresh parse of the new text. Second, parsing with different grammars in turn on one thread
 * must give each tree its own language with no errors. shape() prints every node with its kind,
 * its byte range and a mark for missing nodes, so comparing two strings compares two whole trees.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "quorvix/metrics/langs.hpp"

namespace quorvix::metrics {
namespace {

// Every node, named or not, with its kind and byte range, so two trees compare in full.
std::string shape(TSNode node) {
  std::string text = std::string(ts_node_type(node)) + "@" + std::to_string(ts_node_start_byte(node)) + "-" +
                     std::to_string(ts_node_end_byte(node)) + (ts_node_is_missing(node) ? "!" : "");
  const std::uint32_t children = ts_node_child_count(node);
  if (children == 0) return text;
  text += "(";
  for (std::uint32_t i = 0; i < children; ++i) text += (i ? " " : "") + shape(ts_node_child(node, i));
  return text + ")";
}

struct Change {
  std::string_view name;
  std::string_view earlier;
  std::string_view later;
};

TEST(Reparse, GivesTheTreeOfAFreshParse) {
  // The cases cover removal at the end, in the middle and in several separate places, and the loss
  // of carriage returns. They also cover multibyte text before the change, a result that no longer
  // parses, no change at all, and removal of everything.
  const Change changes[] = {
      {"a module at the end goes", "fn a() -> u8 { 1 }\n#[cfg(test)]\nmod tests {\n    fn t() {}\n}\n",
       "fn a() -> u8 { 1 }\n"},
      {"lines in the middle go", "fn a() {}\n#[test]\nfn t() {}\nfn b() { let x = 1; }\n",
       "fn a() {}\nfn b() { let x = 1; }\n"},
      {"lines apart go, one of them like a line that stays",
       "#[test]\nfn t() {}\n\nfn a() {}\n\n#[cfg(test)]\nmod m {\n\n}\nfn b() {}\n#[test]\nfn u() {}\n",
       "\nfn a() {}\n\nfn b() {}\n"},
      {"carriage returns go and the last line gains a feed", "fn a() {}\r\n#[test]\r\nfn t() {}\r\nstruct S;",
       "fn a() {}\nstruct S;\n"},
      {"a name of several bytes before the change", "fn é() {}\n#[test]\nfn t() {}\n", "fn é() {}\n"},
      {"what is left does not parse", "fn a() {\n    let s = r#\"\n\"#;\n}\n", "fn a() {\n    let s = r#\"\n}\n"},
      {"nothing changes", "fn a() {}\n", "fn a() {}\n"},
      {"everything goes", "#[test]\nfn t() {}\n", "\n"},
  };
  for (const Change& change : changes) {
    const Tree earlier = parse_source(LANG::Rust, change.earlier);
    // The reparse takes the earlier tree with both texts, and its shape must match a fresh parse
    // of the later text exactly.
    const Tree reparsed = reparse_source(LANG::Rust, earlier.get_root().tree, change.earlier, change.later);
    EXPECT_EQ(shape(reparsed.get_root()), shape(parse_source(LANG::Rust, change.later).get_root())) << change.name;
  }
}

TEST(Parse, EachGrammarReadsItsOwnTextWhenLanguagesAlternateOnAThread) {
  const std::pair<LANG, std::string_view> texts[] = {
      {LANG::Rust, "fn a() {}\n"}, {LANG::Python, "def a():\n    pass\n"}, {LANG::Rust, "struct S;\n"}};
  for (const auto& [language, text] : texts) {
    const Tree tree = parse_source(language, text);
    EXPECT_EQ(ts_tree_language(tree.get_root().tree), get_ts_language(language)) << text;
    EXPECT_FALSE(ts_node_has_error(tree.get_root())) << text;
  }
}

}  // namespace
}  // namespace quorvix::metrics
