/*
 * Parses Python snippets with tree-sitter and checks the ImportRecord list that
 * collect_python_imports extracts. Each record holds the module as written, the names imported
 * from it and its 1-based line. imports_of owns the parser and the tree through unique_ptr
 * deleters, so both are freed when it returns.
 */
#include <gtest/gtest.h>
#include <tree_sitter/api.h>
#include <tree_sitter_grammars.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "quorvix/plugin_python/imports.hpp"

namespace quorvix::plugin_python {

// Lets gtest print records as line:module[names,] in failure messages.
void PrintTo(const ImportRecord& record, std::ostream* out) {
  *out << record.line << ":" << record.module << "[";
  for (const std::string& name : record.names) *out << name << ",";
  *out << "]";
}

namespace {

std::vector<ImportRecord> imports_of(const std::string& source) {
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  EXPECT_TRUE(ts_parser_set_language(parser.get(), tree_sitter_python()));
  std::unique_ptr<TSTree, decltype(&ts_tree_delete)> tree(
      ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<std::uint32_t>(source.size())),
      ts_tree_delete);
  return collect_python_imports(ts_tree_root_node(tree.get()), source);
}

TEST(PythonImportRecords, PlainFromAliasedWildcardAndNestedStatements) {
  const std::string source =
      "import os.path, sys as system\n"
      "from . import x, y as why\n"
      "from ..pkg.sub import (\n"
      "    a,\n"
      "    b as bee,\n"
      ")\n"
      "from mod import *\n"
      "def f():\n"
      "    if True:\n"
      "        import json\n"
      "from __future__ import annotations\n"
      "from mod import mod\n";
  const std::vector<ImportRecord> expected = {
      {"os.path", {}, 1}, {"sys", {}, 1},         {".", {"x", "y"}, 2}, {"..pkg.sub", {"a", "b"}, 3},
      {"mod", {}, 7},     {"json", {}, 10},       {"mod", {"mod"}, 12},
  };
  EXPECT_EQ(imports_of(source), expected);
}

// The parser stands an empty module name in for the one a broken from-import lacks; its
// names must not be taken for top-level modules.
TEST(PythonImportRecords, BrokenStatementsAndInvalidUtf8AreLeftOut) {
  EXPECT_EQ(imports_of("from  import (a, b)\nimport after\n"), (std::vector<ImportRecord>{{"after", {}, 2}}));
  // Undecodable bytes in a module or name drop only that entry; the valid entries of the same
  // statement stay.
  EXPECT_EQ(imports_of("import \xff\xfe, ok\nfrom m import \xff, fine\n"),
            (std::vector<ImportRecord>{{"ok", {}, 1}, {"m", {"fine"}, 2}}));
}

// Import statements are found at any depth without the walk following that depth on the call stack.
TEST(PythonImportRecords, DeepNestingDoesNotExhaustTheStack) {
  constexpr int depth = 100000;
  const std::string source = "x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "\nimport os\n";
  EXPECT_EQ(imports_of(source), (std::vector<ImportRecord>{{"os", {}, 2}}));
}

}  // namespace
}  // namespace quorvix::plugin_python
