#include "quorvix/plugin_javascript/analysis.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_javascript/imports.hpp"
#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_javascript/resolve.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;
using plugin_api::Edge;
using plugin_api::Graph;
using plugin_api::Node;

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
      throw plugin_api::Error(fmt::format("Incompatible language version {}. Expected minimum {}, maximum {}",
                                          ts_language_abi_version(language),
                                          TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION,
                                          TREE_SITTER_LANGUAGE_VERSION));
    }
    return *parsers_.emplace_back(language, std::move(parser)).second;
  }

 private:
  std::vector<std::pair<const TSLanguage*, ParserHandle>> parsers_;
};

class GraphBuilder {
 public:
  void add_file(const std::string& id, const fs::path& file, std::int64_t loc) {
    if (!files_.insert(id).second) return;
    Node node{id, "file", plugin_api::text::path_text(file.filename()), std::nullopt, {}};
    node.attributes["visibility"] = std::string("public");
    node.attributes["loc"] = loc;
    graph_.nodes.push_back(std::move(node));
    graph_.file_paths.emplace(id, file);
  }

  // Returns the package node's id.
  std::string add_package(const std::string& package) {
    std::string id = "ext:" + package;
    if (!externals_.insert(id).second) return id;
    Node node{id, "external", package, std::nullopt, {}};
    node.attributes["external"] = true;
    graph_.nodes.push_back(std::move(node));
    return id;
  }

  void add_use(const std::string& source, std::string target, std::uint32_t line) {
    graph_.edges.push_back(Edge{source, std::move(target), "uses", line, {}});
  }

  Graph take() { return std::move(graph_); }

 private:
  Graph graph_;
  std::unordered_set<std::string> files_;
  std::unordered_set<std::string> externals_;
};

}  // namespace

Graph analyze_ecmascript(const fs::path& root, const EcmascriptDialect& dialect,
                         const plugin_api::AnalyzeOptions& options) {
  const fs::path source_root = find_source_root(root);
  const std::vector<fs::path> files = collect_files(source_root, dialect.collected, options.skip_tests);
  const FileIndex index = build_file_index(root, files);

  Parsers parsers;
  GraphBuilder graph;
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
    graph.add_file(id, file, loc);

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
