/*
 * Checks extract_import_specifiers directly on parsed JavaScript, TypeScript and TSX sources. Each
 * case pairs a source with the exact specifiers found, quotes trimmed, and the 1-based line where
 * the recording node starts. The last test pins trim_quotes, which strips quote characters only at
 * the two ends.
 */
#include <gtest/gtest.h>
#include <tree_sitter_grammars.h>

#include <memory>
#include <string>
#include <vector>

#include "quorvix/plugin_javascript/imports.hpp"

namespace quorvix::plugin_javascript {
namespace {

// A fresh parser per call, so the cases do not share parser state. Each source is parsed with the
// grammar passed in.
std::vector<ImportSpecifier> extract(const TSLanguage* language, const std::string& source) {
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  ts_parser_set_language(parser.get(), language);
  std::unique_ptr<TSTree, decltype(&ts_tree_delete)> tree(
      ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<uint32_t>(source.size())),
      ts_tree_delete);
  return extract_import_specifiers(ts_tree_root_node(tree.get()), source);
}

using Found = std::vector<ImportSpecifier>;

TEST(ExtractImports, JavascriptStatementsAndRequireCalls) {
  // Several kinds of call are not recorded. A template literal is not a "string" node. import()
  // and foo.require have no callee spelled "require". require() has no string argument. Only the
  // first string argument counts, and a require whose arguments hold no string lets the walk reach
  // an inner one. A statement split over lines takes its first line. The with-clause's 'json' is
  // not a direct child, so './data.json' is the last string child. Invalid UTF-8 specifiers are
  // dropped, and the parse recovers after a syntax error.
  const std::vector<std::pair<std::string, Found>> cases = {
      {"import a from './a';\nimport * as b from \"b\";\nimport 'side';", {{"./a", 1}, {"b", 2}, {"side", 3}}},
      {"export { x } from './x';\nexport * from 'y';\nexport const z = 1;", {{"./x", 1}, {"y", 2}}},
      {"export const c = require('./c');", {{"./c", 1}}},
      {"export { d } from './d'; const e = require('./e');", {{"./d", 1}, {"./e", 1}}},
      {"const f = require(`./f`);\nimport('./g');\nfoo.require('./h');\nrequire();", {}},
      {"require(x, './i', './j');", {{"./i", 1}}},
      {"const k = require(require('./inner'));", {{"./inner", 1}}},
      {"function f() {\n  if (x) {\n    return require(\"deep\");\n  }\n}", {{"deep", 3}}},
      {"import a from\n  './split';", {{"./split", 1}}},
      // Any string directly below an export statement counts, and only direct children do.
      {"export default 'hello';\nimport j from './data.json' with { type: 'json' };", {{"hello", 1}, {"./data.json", 2}}},
      {"import bad from 'x\xff';\nconst r = require('y\xff');", {}},
      {"const broken = (;\nimport ok from './ok';", {{"./ok", 2}}},
      {"", {}},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(extract(tree_sitter_javascript(), source), expected) << source;
}

TEST(ExtractImports, TypescriptForms) {
  // The `import x = require(...)` forms are not found, because their string lies below the
  // statement's direct children and import statements are not descended into. `export = require`
  // is found through its inner call.
  const std::vector<std::pair<std::string, Found>> cases = {
      {"import type { T } from './types';\nimport { u } from './u.js';", {{"./types", 1}, {"./u.js", 2}}},
      {"import legacy = require('./legacy');\nimport type L = require('./l');\nexport = require('./eq');",
       {{"./eq", 3}}},
      {"export type { T } from './t';\nconst m = require('./m') as M;", {{"./t", 1}, {"./m", 2}}},
  };
  for (const auto& [source, expected] : cases) {
    EXPECT_EQ(extract(tree_sitter_typescript(), source), expected) << source;
    // The same cases must give the same result with the TSX grammar.
    EXPECT_EQ(extract(tree_sitter_tsx(), source), expected) << source;
  }
}

TEST(ExtractImports, DeepNestingDoesNotExhaustTheStack) {
  const std::string source =
      "const a = " + std::string(200000, '(') + "require('./deep')" + std::string(200000, ')') + ";";
  EXPECT_EQ(extract(tree_sitter_javascript(), source), (Found{{"./deep", 1}}));
}

TEST(TrimQuotes, RemovesEveryQuoteCharacterAtBothEnds) {
  EXPECT_EQ(trim_quotes("'a'"), "a");
  EXPECT_EQ(trim_quotes("\"`'b'`\""), "b");
  // Only the ends are stripped, so inner quotes stay.
  EXPECT_EQ(trim_quotes("'it''s'"), "it''s");
  // A text made only of quotes gives the empty view.
  EXPECT_EQ(trim_quotes("''"), "");
}

}  // namespace
}  // namespace quorvix::plugin_javascript
