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
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/thread_parser.hpp"
#include "quorvix/plugin_python/imports.hpp"
#include "quorvix/plugin_python/modules.hpp"
#include "quorvix/plugin_python/source_files.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::plugin_python {

namespace fs = std::filesystem;

namespace {

using TreeHandle = std::unique_ptr<TSTree, decltype(&ts_tree_delete)>;

TreeHandle parse(TSParser& parser, const std::string& bytes, const fs::path& file) {
  TSTree* tree = ts_parser_parse_string(&parser, nullptr, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (tree == nullptr) throw plugin_api::Error(fmt::format("parse failed: {}", plugin_api::text::path_text(file)));
  return TreeHandle(tree, ts_tree_delete);
}

// The files of the candidate modules, each once, in lookup order.
std::vector<const fs::path*> indexed_files(const std::vector<std::string>& candidates, const ModuleIndex& index) {
  std::vector<const fs::path*> files;
  for (const std::string& candidate : candidates) {
    const auto found = index.find(candidate);
    if (found == index.end()) continue;
    if (std::find(files.begin(), files.end(), &found->second) == files.end()) files.push_back(&found->second);
  }
  return files;
}

// The project files an import record names. A project in the src layout keeps its packages
// under src/ and imports them without that prefix, so an absolute import that names no module
// from the root is looked up once more below src/ before it counts as an outside package.
std::vector<const fs::path*> imported_files(const ImportRecord& record, const std::string& module,
                                            const ModuleIndex& index) {
  std::vector<const fs::path*> files = indexed_files(import_candidates(module, record.names), index);
  if (!files.empty() || module.empty() || record.module.starts_with('.')) return files;
  return indexed_files(import_candidates("src." + module, record.names), index);
}

// An import as the file states it, and the project files it names.
struct FoundImport {
  ImportRecord record;
  std::vector<std::string> targets;
};

// What one project module's file adds to the graph.
struct FileFacts {
  std::string id;
  std::string visibility;
  std::int64_t loc = 0;
  std::vector<FoundImport> imports;
};

std::optional<FileFacts> analyze_file(const fs::path& root, const fs::path& file, const ModuleIndex& index,
                                      const plugin_api::AnalyzeOptions& options) {
  const std::optional<std::string> module_name = python_module_name(root, file);
  if (!module_name) return std::nullopt;
  // The reader's size cap keeps the text within the parser's 32-bit offsets.
  const std::string bytes = plugin_api::read_file_bytes(file, plugin_api::kSourceFileLimit);
  const TreeHandle tree = parse(plugin_api::thread_parser(tree_sitter_python()), bytes, file);
  if (options.parsed_file) options.parsed_file({file, bytes, tree.get()});

  FileFacts facts;
  facts.loc = static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  facts.id = plugin_api::text::path_text(file);
  facts.visibility = module_visibility(*module_name);
  const bool is_package = file.filename() == "__init__.py";
  for (ImportRecord& record : collect_python_imports(ts_tree_root_node(tree.get()), bytes)) {
    const std::string module = absolute_module(record.module, *module_name, is_package);
    FoundImport found{std::move(record), {}};
    for (const fs::path* target : imported_files(found.record, module, index)) {
      found.targets.push_back(plugin_api::text::path_text(*target));
    }
    facts.imports.push_back(std::move(found));
  }
  return facts;
}

}  // namespace

plugin_api::Graph analyze_python(const fs::path& root, const plugin_api::AnalyzeOptions& options) {
  const std::vector<fs::path> files = collect_python_files(root, options.skip_tests);
  const ModuleIndex index = build_module_index(root, files);
  plugin_api::FileGraphBuilder graph;
  workers::map_in_order(
      files.size(), [&](std::size_t i) { return analyze_file(root, files[i], index, options); },
      [&](std::size_t i, std::optional<FileFacts> facts) {
        if (!facts) return;
        graph.add_file(facts->id, files[i], std::move(facts->visibility), facts->loc);
        for (FoundImport& found : facts->imports) {
          for (std::string& target : found.targets) {
            if (target != facts->id) graph.add_use(facts->id, std::move(target), found.record.line);
          }
          const std::string& module = found.record.module;
          if (found.targets.empty() && !module.empty() && !module.starts_with('.')) {
            graph.add_use(facts->id, graph.add_package(module.substr(0, module.find('.'))), found.record.line);
          }
        }
      },
      workers::worker_count(), plugin_api::file_sizes(files));
  return graph.take();
}

}  // namespace quorvix::plugin_python
