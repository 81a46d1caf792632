// The floor the tool is measured against: reads and parses, on one thread, the files a plugin
// would analyse, and does nothing else.
//   quorvix_bare_parse javascript|typescript DIR
//   quorvix_bare_parse javascript|typescript|python|rust FILE
//   quorvix_bare_parse javascript|typescript|python|rust --files LIST
// A directory stands for the files the JavaScript or TypeScript plugin would collect in it; a file
// is parsed alone with the grammar its language uses for it; LIST names the files to parse, one
// path a line (the files a snapshot shows the tool analysed, say). Prints the number of files and
// bytes parsed.

#include <tree_sitter/api.h>
#include <tree_sitter_grammars.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quorvix/plugin_javascript/javascript_plugin.hpp"
#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_typescript/typescript_plugin.hpp"

namespace fs = std::filesystem;
namespace js = quorvix::plugin_javascript;

namespace {

using Grammar = std::function<const TSLanguage*(const fs::path&)>;

const js::EcmascriptDialect* ecmascript_dialect(const std::string& language) {
  if (language == "javascript") return &js::javascript_dialect();
  if (language == "typescript") return &quorvix::plugin_typescript::typescript_dialect();
  return nullptr;
}

Grammar grammar_of(const std::string& language) {
  if (const js::EcmascriptDialect* dialect = ecmascript_dialect(language)) return dialect->grammar;
  if (language == "python") return [](const fs::path&) { return tree_sitter_python(); };
  if (language == "rust") return [](const fs::path&) { return tree_sitter_rust(); };
  return nullptr;
}

std::vector<fs::path> listed_files(const fs::path& list) {
  std::ifstream in(list);
  std::vector<fs::path> files;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) files.emplace_back(line);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listed = argc == 4 && std::string(argv[2]) == "--files";
  const Grammar grammar = argc == 3 || listed ? grammar_of(argv[1]) : nullptr;
  const fs::path input = argc == 3 ? fs::canonical(argv[2]) : listed ? fs::path(argv[3]) : fs::path();
  const js::EcmascriptDialect* dialect = argc == 3 ? ecmascript_dialect(argv[1]) : nullptr;
  if (!grammar || (!fs::is_regular_file(input) && dialect == nullptr)) {
    std::fprintf(stderr,
                 "usage: %s javascript|typescript DIR\n       %s javascript|typescript|python|rust FILE\n"
                 "       %s javascript|typescript|python|rust --files LIST\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  const std::vector<fs::path> files =
      listed ? listed_files(input)
      : fs::is_regular_file(input)
          ? std::vector<fs::path>{input}
          : js::collect_files(js::find_source_root(input), dialect->collected, false);
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  std::size_t bytes = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ts_parser_set_language(parser.get(), grammar(file));
    TSTree* tree = ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<std::uint32_t>(source.size()));
    ts_tree_delete(tree);
    bytes += source.size();
  }
  std::printf("%zu files, %zu bytes\n", files.size(), bytes);
  return 0;
}
