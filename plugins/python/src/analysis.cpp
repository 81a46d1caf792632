#include "quorvix/plugin_python/analysis.hpp"

#include <tree_sitter/api.h>
#include <tree_sitter_grammars.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/file_graph.hpp"
#include "quorvix/plugin_api/grammar_error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_python/imports.hpp"
#include "quorvix/plugin_python/modules.hpp"
#include "quorvix/plugin_python/source_files.hpp"

namespace quorvix::plugin_python {

namespace fs = std::filesystem;

namespace {

using ParserHandle = std::unique_ptr<TSParser, decltype(&ts_parser_delete)>;
using TreeHandle = std::unique_ptr<TSTree, decltype(&ts_tree_delete)>;

ParserHandle python_parser() {
  ParserHandle parser(ts_parser_new(), ts_parser_delete);
  const TSLanguage* language = tree_sitter_python();
  if (!ts_parser_set_language(parser.get(), language)) {
    throw plugin_api::refused_grammar(ts_language_abi_version(language));
  }
  return parser;
}

TreeHandle parse(TSParser& parser, const std::string& bytes, const fs::path& file) {
  TSTree* tree = ts_parser_parse_string(&parser, nullptr, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (tree == nullptr) throw plugin_api::Error(fmt::format("parse failed: {}", plugin_api::text::path_text(file)));
  return TreeHandle(tree, ts_tree_delete);
}

// The project files an import record names, each once, in lookup order.
std::vector<const fs::path*> imported_files(const ImportRecord& record, const std::string& module,
                                            const ModuleIndex& index) {
  std::vector<const fs::path*> files;
  for (const std::string& candidate : import_candidates(module, record.names)) {
    const auto found = index.find(candidate);
    if (found == index.end()) continue;
    if (std::find(files.begin(), files.end(), &found->second) == files.end()) files.push_back(&found->second);
  }
  return files;
}

}  // namespace

plugin_api::Graph analyze_python(const fs::path& root, const plugin_api::AnalyzeOptions& options) {
  const std::vector<fs::path> files = collect_python_files(root, options.skip_tests);
  const ModuleIndex index = build_module_index(root, files);
  const ParserHandle parser = python_parser();

  plugin_api::FileGraphBuilder graph;
  for (const fs::path& file : files) {
    const std::optional<std::string> module_name = python_module_name(root, file);
    if (!module_name) continue;
    // The reader's size cap keeps the text within the parser's 32-bit offsets.
    const std::string bytes = plugin_api::read_file_bytes(file, plugin_api::kSourceFileLimit);
    const TreeHandle tree = parse(*parser, bytes, file);

    const auto loc = static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    const std::string id = plugin_api::text::path_text(file);
    graph.add_file(id, file, module_visibility(*module_name), loc);

    const bool is_package = file.filename() == "__init__.py";
    for (const ImportRecord& record : collect_python_imports(ts_tree_root_node(tree.get()), bytes)) {
      const std::string module = absolute_module(record.module, *module_name, is_package);
      const std::vector<const fs::path*> targets = imported_files(record, module, index);
      for (const fs::path* target : targets) {
        std::string target_id = plugin_api::text::path_text(*target);
        if (target_id != id) graph.add_use(id, std::move(target_id), record.line);
      }
      if (targets.empty() && !record.module.empty() && !record.module.starts_with('.')) {
        const std::string package = record.module.substr(0, record.module.find('.'));
        graph.add_use(id, graph.add_package(package), record.line);
      }
    }
  }
  return graph.take();
}

}  // namespace quorvix::plugin_python
