#include "quorvix/plugin_javascript/analysis.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/file_graph.hpp"
#include "quorvix/plugin_api/grammar_error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_javascript/imports.hpp"
#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_javascript/resolve.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;
using plugin_api::Graph;

namespace {

using ParserHandle = std::unique_ptr<TSParser, decltype(&ts_parser_delete)>;
using TreeHandle = std::unique_ptr<TSTree, decltype(&ts_tree_delete)>;

// One parser per grammar, made on first use and kept for the whole analysis.
class Parsers {
 public:
  TSParser& for_grammar(const TSLanguage* language) {
    for (auto& [known, parser] : parsers_) {
      if (known == language) return *parser;
    }
    ParserHandle parser(ts_parser_new(), ts_parser_delete);
    if (!ts_parser_set_language(parser.get(), language)) {
      throw plugin_api::refused_grammar(ts_language_abi_version(language));
    }
    return *parsers_.emplace_back(language, std::move(parser)).second;
  }

 private:
  std::vector<std::pair<const TSLanguage*, ParserHandle>> parsers_;
};

}  // namespace

Graph analyze_ecmascript(const fs::path& root, const EcmascriptDialect& dialect,
                         const plugin_api::AnalyzeOptions& options) {
  const fs::path source_root = find_source_root(root);
  const std::vector<fs::path> files = collect_files(source_root, dialect.collected, options.skip_tests);
  const FileIndex index = build_file_index(root, files);

  Parsers parsers;
  plugin_api::FileGraphBuilder graph;
  for (const fs::path& file : files) {
    const TSLanguage* grammar = dialect.grammar(file);
    const std::optional<std::string> bytes = plugin_api::read_file_if_regular(file, plugin_api::kSourceFileLimit);
    if (!bytes) continue;
    TSParser& parser = parsers.for_grammar(grammar);
    const TreeHandle tree(
        ts_parser_parse_string(&parser, nullptr, bytes->data(), static_cast<std::uint32_t>(bytes->size())),
        ts_tree_delete);
    if (!tree) continue;

    const auto loc = static_cast<std::int64_t>(std::count(bytes->begin(), bytes->end(), '\n')) + 1;
    const std::string id = plugin_api::text::path_text(file);
    graph.add_file(id, file, "public", loc);

    for (const ImportSpecifier& found : extract_import_specifiers(ts_tree_root_node(tree.get()), *bytes)) {
      if (auto target = resolve_import(found.specifier, file, root, source_root, index, dialect.resolution)) {
        std::string target_id = plugin_api::text::path_text(*target);
        if (target_id != id) graph.add_use(id, std::move(target_id), found.line);
      } else if (auto package = external_package(found.specifier)) {
        graph.add_use(id, graph.add_package(*package), found.line);
      }
    }
  }
  return graph.take();
}

}  // namespace quorvix::plugin_javascript
