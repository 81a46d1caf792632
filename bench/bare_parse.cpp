// The floor the tool is measured against: reads and parses, on one thread, the files the
// JavaScript or TypeScript plugin would analyse, and does nothing else.
//   quorvix_bare_parse javascript|typescript DIR
// Prints the number of files and bytes parsed.

#include <tree_sitter/api.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "quorvix/plugin_javascript/javascript_plugin.hpp"
#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_typescript/typescript_plugin.hpp"

namespace fs = std::filesystem;
namespace js = quorvix::plugin_javascript;

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "javascript" && std::string(argv[1]) != "typescript")) {
    std::fprintf(stderr, "usage: %s javascript|typescript DIR\n", argv[0]);
    return 2;
  }
  const js::EcmascriptDialect& dialect = std::string(argv[1]) == "javascript"
                                             ? js::javascript_dialect()
                                             : quorvix::plugin_typescript::typescript_dialect();
  const fs::path root = fs::canonical(argv[2]);
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  std::size_t files = 0;
  std::size_t bytes = 0;
  for (const fs::path& file : js::collect_files(js::find_source_root(root), dialect.collected, false)) {
    std::ifstream in(file, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ts_parser_set_language(parser.get(), dialect.grammar(file));
    TSTree* tree = ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<uint32_t>(source.size()));
    ts_tree_delete(tree);
    ++files;
    bytes += source.size();
  }
  std::printf("%zu files, %zu bytes\n", files, bytes);
  return 0;
}
