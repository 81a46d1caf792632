#include <gtest/gtest.h>
#include <tree_sitter_grammars.h>

#include <memory>
#include <string>

namespace {

std::string root_kind(const TSLanguage* language, const std::string& source) {
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  EXPECT_TRUE(ts_parser_set_language(parser.get(), language));
  std::unique_ptr<TSTree, decltype(&ts_tree_delete)> tree(
      ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<uint32_t>(source.size())),
      ts_tree_delete);
  TSNode root = ts_tree_root_node(tree.get());
  EXPECT_FALSE(ts_node_has_error(root)) << source;
  return ts_node_type(root);
}

}  // namespace

TEST(TreeSitterGrammars, EachLanguageParsesToItsRootKind) {
  EXPECT_EQ(root_kind(tree_sitter_python(), "import os\ndef f(x):\n    return x\n"), "module");
  EXPECT_EQ(root_kind(tree_sitter_javascript(), "import a from './a.js';\nexport const b = () => a;\n"),
            "program");
  EXPECT_EQ(root_kind(tree_sitter_typescript(), "export function f(x: number): string { return `${x}`; }\n"),
            "program");
  EXPECT_EQ(root_kind(tree_sitter_tsx(), "const e = <div className=\"x\">{1}</div>;\n"), "program");
  EXPECT_EQ(root_kind(tree_sitter_rust(), "use std::fmt;\nfn main() { println!(\"hi\"); }\n"), "source_file");
}
