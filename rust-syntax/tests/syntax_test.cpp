/*
 * Tests parse_rust and the readers built on it against small Rust sources. They check which text
 * is refused with a line and column, which valid Rust is mended with its text kept, how an error
 * inside one item leaves the rest readable, and what the item, visibility, string, use-tree and
 * path readers return. The helpers items_of, paths_of, flattened and qualified_paths turn results
 * into vectors, strings or sorted sets, so expectations can be written as literals.
 */
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/rust_syntax/items.hpp"
#include "quorvix/rust_syntax/parse.hpp"
#include "quorvix/rust_syntax/paths.hpp"

namespace quorvix::rust_syntax {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<Item> items_of(const ParsedSource& parsed) { return module_items(parsed.tree.get_root(), parsed.text); }

TEST(ParseRust, ReportsTheFirstSyntaxErrorByLineAndColumn) {
  try {
    parse_rust("fn ok() {}\nfn broken( {\n");
    FAIL() << "expected a syntax error";
  } catch (const plugin_api::Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("line 2"));
  }
}

TEST(ParseRust, UnsafeExternBlocksParseWithTheirLinesKept) {
  const std::string source =
      "unsafe extern \"C\" {\n"
      "    pub safe fn abs(x: i32) -> i32;\n"
      "    safe static LIMIT: i32;\n"
      "    fn raw();\n"
      "}\n"
      "fn safe() {}\n";
  // The length check shows that mending kept every offset. last_row 4 is the zero-based row of the
  // block's closing brace.
  ParsedSource parsed = parse_rust(source);
  EXPECT_EQ(parsed.text.size(), source.size());
  auto items = items_of(parsed);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, ItemKind::ForeignMod);
  EXPECT_EQ(items[0].last_row, 4u);
  EXPECT_EQ(items[1].kind, ItemKind::Function);
  // Only the keywords were blanked: the function named `safe` outside the block stays.
  EXPECT_EQ(item_name(items[1], parsed.text), "safe");
}

TEST(ParseRust, ErrorsBesideAnUnsafeExternBlockStillFail) {
  // Mending the extern block must not hide the real error on the next line.
  EXPECT_THROW(parse_rust("unsafe extern \"C\" { safe fn f(); }\nfn broken( {\n"), plugin_api::Error);
}

TEST(ParseRust, TextThatIsPlainlyNotRustIsRefusedWithItsPlace) {
  // Each case pairs a source with the place its message must name. Column 18 is where the `)`
  // stands in `    let a = [1, 2);`, counted in bytes from 1.
  const std::vector<std::pair<const char*, const char*>> cases{
      {"fn f() {\n    let x = 1;\n", "line 1"},                  // an unclosed brace
      {"fn ok() {}\nfn f( {\n", "line 2"},                         // an unclosed parameter list
      {"fn f() {}\n@\nfn g() {}\n", "line 2"},                    // a stray token at item level
      {"mod m {\n    fn f() {}\n    @\n}\n", "line 3"},           // ... also in a module body
      {"fn f() {\n    let a = [1, 2);\n}\n", "line 2 column 18"},  // brackets that do not pair
      {"macro_rules! m {\n    [~ => { 1 };\n}\n", "line 3 column 1"},
  };
  for (const auto& [source, place] : cases) {
    try {
      parse_rust(source);
      ADD_FAILURE() << "expected a syntax error: " << source;
    } catch (const plugin_api::Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(place)) << source;
    }
  }
}

std::vector<Segments> paths_of(const ParsedSource& parsed) {
  std::vector<Segments> paths;
  visit_qualified_paths(parsed.tree.get_root(), parsed.text, [&](Segments segments) { paths.push_back(segments); });
  return paths;
}

TEST(ParseRust, SyntaxRustAcceptsIsReadWithNamesAsWritten) {
  struct Case {
    const char* source;
    std::vector<Segments> paths;
  };
  // Each source holds Rust that needs mending. The paths show names as written, so `try::g` keeps
  // its `try`, while `a::b` inside `try!(...)` is absent because macro token trees are skipped.
  const std::vector<Case> cases{
      {"mod try { pub fn g() -> u8 { 1 } }\nfn f() -> u8 { let x = try!(a::b()); try::g() }\n", {{"try", "g"}}},
      {"mod raw { pub fn one() -> u8 { 1 } }\nfn g(raw: u8) -> u8 { let a = &raw; *a + *&raw::one() }\n",
       {{"raw", "one"}}},
      {"fn f() -> Vec<a::R> { v.map(|end| ..=end).collect() }\n", {{"a", "R"}}},
      {"fn f(s: S) -> u8 { match s { S {\n  #[cfg(x)]\n  a,\n} => a + b::c() } }\n", {{"b", "c"}}},
      {"extern \"C\" {\n    pub type Handle;\n    pub(crate) type Other;\n}\nfn f() -> a::B<> { a::f::<>() }\n",
       {{"a", "B"}, {"a", "f"}}},
      {"impl<U> D<U> for X where (): p::Q<U> {}\nfn f() -> char { let x = u128 { hi: 0 }; '\\u{10_FFFF}' }\n",
       {{"p", "Q"}}},
      {"#[cfg(feature = \"nightly\")]\npub unsafe auto trait K: a::B {}\n", {{"a", "B"}}},
  };
  for (const auto& c : cases) {
    ParsedSource parsed = parse_rust(c.source);
    // `text` is the original source, not the mended copy.
    EXPECT_EQ(parsed.text, c.source);
    EXPECT_TRUE(parsed.mended) << c.source;
    EXPECT_FALSE(parsed.errors_in_items) << c.source;
    EXPECT_FALSE(ts_node_has_error(parsed.tree.get_root())) << c.source;
    EXPECT_EQ(paths_of(parsed), c.paths) << c.source;
  }
  // The raw-borrow keyword stays one before `const` and `mut`.
  EXPECT_FALSE(ts_node_has_error(parse_rust("fn f() { let p = &raw const x; let q = &raw mut y; }").tree.get_root()));
}

TEST(ParseRust, ErrorsInsideAMacrosTokensAreNoSyntaxErrors) {
  // The `~` and `$` lie inside token trees, so error_scope counts them as inside macros: nothing
  // is refused and errors_in_items stays false.
  ParsedSource parsed = parse_rust("macro_rules! tok { [~] => { 1 }; [$] => { 2 }; }\nfn f() { m!(a ~ b); }\n");
  EXPECT_FALSE(parsed.mended);
  EXPECT_FALSE(parsed.errors_in_items);
}

// The grammar wraps the where clause of a unit struct in an error of its own, which Rust is not.
TEST(ParseRust, AUnitStructWithAWhereClauseIsRust) {
  // is_where_clause_of_unit_struct excuses this ERROR, and the path inside the where clause is
  // still found.
  ParsedSource parsed = parse_rust("pub(crate) struct Marker<T> where T: crate::k::K, u8: Copy;\nfn f() {}\n");
  EXPECT_FALSE(parsed.mended);
  EXPECT_FALSE(parsed.errors_in_items);
  EXPECT_EQ(paths_of(parsed), (std::vector<Segments>{{"crate", "k", "K"}}));
  // Without the `;`, that excuse no longer applies, so the error counts as one inside an item,
  // which is flagged rather than refused.
  EXPECT_TRUE(parse_rust("struct Marker where u8: Copy\nfn f() {}\n").errors_in_items);
}

TEST(ParseRust, AnErrorInsideOneItemLeavesTheFactsAroundIt) {
  ParsedSource parsed = parse_rust(
      "use crate::c::D;\n"
      "pub struct Marker where crate::k::K: Copy;\n"
      "fn f() { let x = 1 + ; crate::a::b(); }\n"
      "fn g() { crate::e::f(); }\n");
  // `1 + ;` breaks only the body of f. All four items are still listed, and paths after the error
  // are still read. `crate::c::D` is absent because use trees are not visited here.
  EXPECT_TRUE(parsed.errors_in_items);
  auto items = items_of(parsed);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, ItemKind::Use);
  EXPECT_EQ(items[2].kind, ItemKind::Function);
  EXPECT_EQ(paths_of(parsed), (std::vector<Segments>{{"crate", "k", "K"}, {"crate", "a", "b"}, {"crate", "e", "f"}}));
}

TEST(ModuleItems, GathersAttributesAndDocCommentsAboveEachItem) {
  ParsedSource parsed = parse_rust(
      "#![allow(dead_code)]\n"
      "//! crate docs\n"
      "/// doc\n"
      "// plain comment\n"
      "#[cfg(test)]\n"
      "#[path = \"x.rs\"]\n"
      "mod tests;\n"
      "foo! { a }\n"
      "mod inline { fn f() {} }\n");
  // Rows are zero-based. The inner attribute and `//!` on rows 0–1 belong to no item; `/// doc` on
  // row 2 opens the mod item, and the plain comment under it does not cut it off. Only the two
  // outer attributes are counted.
  auto items = items_of(parsed);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, ItemKind::Mod);
  EXPECT_EQ(items[0].first_row, 2u);
  EXPECT_EQ(items[0].last_row, 6u);
  ASSERT_EQ(items[0].attributes.size(), 2u);
  EXPECT_THAT(items[0].attributes[0].path, ElementsAre("cfg"));
  ASSERT_TRUE(items[0].attributes[1].value);
  EXPECT_EQ(string_literal_value(*items[0].attributes[1].value, parsed.text), "x.rs");
  // `mod tests;` has no inline body.
  EXPECT_FALSE(mod_body(items[0]));
  EXPECT_EQ(items[1].kind, ItemKind::Macro);
  EXPECT_EQ(items[1].first_row, 7u);
  ASSERT_TRUE(mod_body(items[2]));
  EXPECT_EQ(module_items(*mod_body(items[2]), parsed.text).size(), 1u);
}

TEST(ItemVisibility, ReadsEveryWrittenForm) {
  struct Case {
    const char* source;
    Visibility::Kind kind;
    std::vector<std::string> path;
  };
  const std::vector<Case> cases{
      {"mod m;", Visibility::Kind::Inherited, {}},
      {"pub mod m;", Visibility::Kind::Public, {}},
      {"pub(crate) mod m;", Visibility::Kind::Restricted, {"crate"}},
      {"pub(super) mod m;", Visibility::Kind::Restricted, {"super"}},
      {"pub(self) mod m;", Visibility::Kind::Restricted, {"self"}},
      {"pub(in crate) mod m;", Visibility::Kind::Restricted, {"crate"}},
      {"pub(in crate::net) mod m;", Visibility::Kind::Restricted, {"crate", "net"}},
  };
  for (const auto& c : cases) {
    ParsedSource parsed = parse_rust(c.source);
    // Restricted visibility keeps its path as segments, with or without `in`.
    Visibility visibility = item_visibility(items_of(parsed).at(0), parsed.text);
    EXPECT_EQ(visibility.kind, c.kind) << c.source;
    EXPECT_EQ(visibility.path, c.path) << c.source;
  }
}

TEST(IsTestOnlyItem, TestMarkersAndCfgsThatMentionTest) {
  // `test` counts anywhere in a cfg, even under `not`. A string `"test"`, square brackets, a path
  // other than a bare `test` or `bench`, and `extern` items all fail.
  const std::vector<std::pair<const char*, bool>> cases{
      {"#[test] fn f() {}", true},
      {"#[bench] fn f() {}", true},
      {"#[cfg(test)] mod tests {}", true},
      {"#[cfg(all(unix, any(test, doc)))] use x::y;", true},
      {"#[cfg(not(test))] struct S;", true},
      {"#[cfg(feature = \"test\")] struct S;", false},
      {"#[cfg[test]] struct S;", false},
      {"#[tokio::test] async fn f() {}", false},
      {"#[::test] fn f() {}", false},
      {"#[cfg(testing)] fn f() {}", false},
      {"#[cfg(test)] extern crate x;", false},
      {"#[cfg(test)] extern \"C\" {}", false},
      {"fn f() {}", false},
  };
  for (const auto& [source, expected] : cases) {
    ParsedSource parsed = parse_rust(source);
    EXPECT_EQ(is_test_only_item(items_of(parsed).at(0), parsed.text), expected) << source;
  }
}

TEST(StringLiteralValue, DecodesEscapesAndRawStrings) {
  // `\x` escapes above 7F are refused, as Rust refuses them in strings, and so is a value that is
  // not a string.
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
      {R"(#[path = "plain.rs"] mod m;)", "plain.rs"},
      {R"(#[path = "a\"b\x41\u{42}\\c.rs"] mod m;)", "a\"bAB\\c.rs"},
      {R"(#[path = r#"x"y.rs"#] mod m;)", "x\"y.rs"},
      {R"(#[path = "\xff.rs"] mod m;)", std::nullopt},
      {R"(#[path = 3] mod m;)", std::nullopt},
  };
  for (const auto& [source, expected] : cases) {
    ParsedSource parsed = parse_rust(source);
    auto items = items_of(parsed);
    EXPECT_EQ(string_literal_value(*items.at(0).attributes.at(0).value, parsed.text), expected) << source;
  }
}

// Joins each leaf's segments with `::` and appends `::*` for a glob.
std::vector<std::string> flattened(const std::string& use) {
  ParsedSource parsed = parse_rust(use);
  std::vector<std::string> out;
  for (const auto& leaf : flatten_use_tree(*use_tree_of(items_of(parsed).at(0).node), parsed.text)) {
    std::string text;
    for (const auto& segment : leaf.segments) text += (text.empty() ? "" : "::") + segment;
    out.push_back(text + (leaf.glob ? "::*" : ""));
  }
  return out;
}

TEST(FlattenUseTree, OneEntryPerLeafLeftToRight) {
  // Leading `::` and aliases are dropped; `self` stays as a segment.
  EXPECT_THAT(flattened("use a::b::C;"), ElementsAre("a::b::C"));
  EXPECT_THAT(flattened("use ::a::b;"), ElementsAre("a::b"));
  EXPECT_THAT(flattened("use crate::a::Thing as Other;"), ElementsAre("crate::a::Thing"));
  EXPECT_THAT(flattened("use super::*;"), ElementsAre("super::*"));
  EXPECT_THAT(flattened("use crate::{self, a::B, c::{d, e as f}, g::*};"),
              ElementsAre("crate::self", "crate::a::B", "crate::c::d", "crate::c::e", "crate::g::*"));
  EXPECT_THAT(flattened("use {x, y::{self}};"), ElementsAre("x", "y::self"));
}

// The set sorts and removes duplicates, so expectations are listed alphabetically.
std::set<std::string> qualified_paths(const std::string& source) {
  ParsedSource parsed = parse_rust(source);
  std::set<std::string> out;
  visit_qualified_paths(parsed.tree.get_root(), parsed.text, [&](Segments segments) {
    std::string text;
    for (const auto& segment : segments) text += (text.empty() ? "" : "::") + segment;
    out.insert(text);
  });
  return out;
}

TEST(VisitQualifiedPaths, FindsPathsInCodeAttributesAndDeriveLists) {
  // `Debug` has one segment and is left out. `n::o`, `w::x` and the use tree `u::v` are absent,
  // while the visibility path of that `use` is reported. The turbofish gives both `Vec::new` and
  // `g::H`.
  EXPECT_THAT(qualified_paths("#[derive(serde::Serialize, Debug, ::x::Y)]\n"
                              "#[serde::rename_all]\n"
                              "struct S { f: a::B<c::D>, g: Vec<e::F> }\n"
                              "pub(in crate::net) fn f() { Vec::<g::H>::new(); m::mac!(n::o); <T as t::Tr>::z(); }\n"
                              "pub(in crate::vis) use u::v;\n"
                              "macro_rules! m { () => { w::x } }\n"),
              ElementsAre("Vec::new", "a::B", "c::D", "crate::net", "crate::vis", "e::F", "g::H", "m::mac", "serde::Serialize",
                          "serde::rename_all", "t::Tr", "x::Y"));
}

TEST(VisitQualifiedPaths, DeriveListsThatAreNotPathsGiveNothing) {
  // A generic argument or a missing comma makes the whole derive list give nothing.
  EXPECT_TRUE(qualified_paths("#[derive(a::B<T>)] struct S;").empty());
  EXPECT_TRUE(qualified_paths("#[derive(a::B c::D)] struct S;").empty());
}

TEST(RawIdentifiers, NameWhatTheyStandFor) {
  ParsedSource parsed = parse_rust("mod r#match;\n");
  EXPECT_EQ(item_name(items_of(parsed)[0], parsed.text), "match");
  EXPECT_THAT(flattened("use crate::r#match::{r#type, r#fn as f};"), ElementsAre("crate::match::type", "crate::match::fn"));
  EXPECT_THAT(qualified_paths("#[derive(r#serde::Serialize)] struct S { f: r#async::Fut }"),
              ElementsAre("async::Fut", "serde::Serialize"));
}

TEST(VisitQualifiedPaths, DeepNestingNeedsNoDeepStack) {
  constexpr int depth = 100000;
  // 100000 nested parentheses would overflow a recursive walk; the explicit stacks keep the call
  // depth flat.
  std::string source = "fn f() { " + std::string(depth, '(') + "a::b" + std::string(depth, ')') + "; }\n";
  EXPECT_THAT(qualified_paths(source), ElementsAre("a::b"));
}

}  // namespace
}  // namespace quorvix::rust_syntax
