/*
 * Tests strip_test_items on Rust source. Each case gives a source text, the text expected to
 * remain, and tloc, the number of source lines removed. The first test covers what is removed and
 * how the remaining text is rebuilt. The second covers inputs, including syntax errors and invalid
 * UTF-8, whose text must come back byte for byte with a tloc of 0.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvix/complexity/strip_test_items.hpp"

namespace quorvix::complexity {
namespace {

// One removal case: a label for failure messages, the input, the expected remaining text and the
// expected removed-line count.
struct Case {
  const char* what;
  std::string source;
  std::string kept;
  // Counts source lines: in the first case the doc comment, both attributes and the three lines of
  // the function go, giving 6.
  std::int64_t tloc;
};

TEST(StripTestItems, RemovesTheLinesOfMarkedFunctionsAndModules) {
  // Whole lines are removed, so in the overlapping case fn prod goes along with test c, which
  // starts on its line; the three lines count once each, giving 3.
  const std::vector<Case> cases{
      {"a doc comment and attributes go with the test",
       "fn prod() {}\n/// checks prod\n#[test]\n#[ignore]\nfn checks() {\n    prod();\n}\nfn more() {}\n",
       "fn prod() {}\nfn more() {}\n", 6},
      {"a cfg(test) module at the end",
       "fn prod() {}\n\n#[cfg(test)]\nmod tests {\n    use super::*;\n\n    #[test]\n    fn t() {}\n}\n",
       "fn prod() {}\n\n", 7},
      {"cfg conditions that mention test, in any bracket",
       "#[cfg(all(test, feature = \"slow\"))]\nfn a() {}\n#[cfg(not(test))]\nfn b() {}\n#[cfg[test]]\nmod c {}\nfn d() {}\n",
       "fn d() {}\n", 6},
      {"bench and test in any form",
       "#[bench]\nfn b() {}\n#[test = \"x\"]\nfn t() {}\nfn keep() {}\n", "fn keep() {}\n", 4},
      {"items inside impl methods are searched, the methods themselves never qualify",
       "struct S;\nimpl S {\n    #[test]\n    fn method() {\n        #[test]\n        fn inner() {}\n    }\n}\n",
       "struct S;\nimpl S {\n    #[test]\n    fn method() {\n    }\n}\n", 2},
      {"overlapping items count their lines once",
       "#[test] fn a() {} #[test] fn b() {}\nfn prod() { } #[test] fn c() {\n}\nfn keep() {}\n", "fn keep() {}\n", 3},
      {"modules that are not marked are entered",
       "mod outer {\n    #[cfg(test)]\n    mod inner {}\n}\n", "mod outer {\n}\n", 2},
      {"line feeds replace carriage returns after a removal, a final one is added",
       "fn a() {}\r\n#[test]\r\nfn t() {}\r\nfn b() {}", "fn a() {}\nfn b() {}\n", 2},
      {"removing everything leaves one line feed", "#[test]\nfn t() {}", "\n", 2},
      {"syntax the grammar does not know keeps no file from being parsed",
       "fn f() -> u8 { try::g() + *&raw::one() }\n#[cfg(test)]\nmod tests {}\n",
       "fn f() -> u8 { try::g() + *&raw::one() }\n", 2},
      {"a unit struct with a where clause and an auto trait are Rust",
       "pub struct Marker where u8: Copy;\n#[cfg(feature = \"nightly\")]\npub auto trait K {}\n#[cfg(test)]\nmod tests {\n"
       "    #[test]\n    fn t() {}\n}\n",
       "pub struct Marker where u8: Copy;\n#[cfg(feature = \"nightly\")]\npub auto trait K {}\n", 5},
      {"unsafe extern blocks do not keep a file from being parsed",
       "unsafe extern \"C\" {\n    safe fn abs(x: i32) -> i32;\n}\n#[test]\nfn t() {}\n",
       "unsafe extern \"C\" {\n    safe fn abs(x: i32) -> i32;\n}\n", 2},
  };
  for (const auto& c : cases) {
    StrippedSource stripped = strip_test_items(c.source);
    EXPECT_EQ(stripped.text, c.kept) << c.what;
    // The label is streamed into each failure so a broken case can be told apart.
    EXPECT_EQ(stripped.tloc, c.tloc) << c.what;
  }
}

TEST(StripTestItems, LeavesTheTextAsItIsWhenNothingIsRemoved) {
  // A syntax error anywhere stops all removal, even when a well-formed test item is present, as in
  // the case with the error inside one item.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"no test item, carriage returns kept", "fn a() {}\r\nfn b() {}"},
      {"a path of two segments is no test marker", "#[tokio::test]\nasync fn t() {}\n"},
      {"a feature named test is a literal", "#[cfg(feature = \"test\")]\nfn f() {}\n"},
      {"a test inside a free function's body is not looked for", "fn f() {\n    #[test]\n    fn t() {}\n}\n"},
      {"an inner cfg(test) of the file", "#![cfg(test)]\nfn f() {}\n"},
      {"other items marked test", "#[cfg(test)]\nuse a::b;\n#[cfg(test)]\nstruct S;\n"},
      {"a syntax error", "#[test]\nfn t( {}\n"},
      {"a syntax error inside one item", "fn f() { let x = ; }\n#[test]\nfn t() {}\n"},
      {"invalid UTF-8", "#[test]\nfn t() { \"\xff\" }\n"},
  };
  for (const auto& [what, source] : cases) {
    StrippedSource stripped = strip_test_items(source);
    // Exact equality shows that carriage returns and a missing final line feed survive when
    // nothing is removed.
    EXPECT_EQ(stripped.text, source) << what;
    EXPECT_EQ(stripped.tloc, 0) << what;
  }
}

}  // namespace
}  // namespace quorvix::complexity
