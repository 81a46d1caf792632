/*
 * Builds the file graph of a Python tree: it collects the module files, indexes them by dotted
 * name, and then analyses every file on worker threads, adding the results to the graph in file
 * order. Each file is read with a size cap, parsed by the calling thread's tree-sitter parser and
 * optionally handed to options.parsed_file. Its imports are then turned into absolute module
 * names. An import that matches indexed files gives "uses" edges; an absolute import that matches
 * none is recorded under its first dotted part as a package.
 */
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

// Parses the whole text; a null tree becomes an Error that names the file, and the handle deletes
// the tree when it goes out of scope.
TreeHandle parse(TSParser& parser, const std::string& bytes, const fs::path& file) {
  TSTree* tree = ts_parser_parse_string(&parser, nullptr, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (tree == nullptr) throw plugin_api::Error(fmt::format("parse failed: {}", plugin_api::text::path_text(file)));
  return TreeHandle(tree, ts_tree_delete);
}

// The files of the candidate modules, each once, in lookup order.
std::vector<const fs::path*> indexed_files(const std::vector<std::string>& candidates, const ModuleIndex& index) {
  // Pointers refer to entries inside `index`, so they stay valid for as long as the index does; a
  // file shows up twice only when a candidate repeats, as in "from m import x, x", and the find
  // check drops the second copy.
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
  // Retries only absolute, non-empty module names. Example: with root files "src/mypkg/util.py",
  // "import mypkg.util" finds nothing as "mypkg.util", then finds "src.mypkg.util".
  if (!files.empty() || module.empty() || record.module.starts_with('.')) return files;
  return indexed_files(import_candidates("src." + module, record.names), index);
}

std::optional<plugin_api::FileContribution> analyze_file(const fs::path& root, const fs::path& file,
                                                         const ModuleIndex& index,
                                                         const plugin_api::AnalyzeOptions& options) {
  // A root-level __init__.py or any name the module index cannot hold yields no contribution, so
  // that file gets no node.
  const std::optional<std::string> module_name = python_module_name(root, file);
  if (!module_name) return std::nullopt;
  // The reader's size cap keeps the text within the parser's 32-bit offsets.
  const std::string bytes = plugin_api::read_file_bytes(file, plugin_api::kSourceFileLimit);
  const TreeHandle tree = parse(plugin_api::thread_parser(tree_sitter_python()), bytes, file);
  // The callback sees the text and the tree while this frame still owns them; both are gone once
  // analyze_file returns.
  if (options.parsed_file) options.parsed_file({file, bytes, tree.get()});

  // Newlines plus one: "a\nb" counts 2, an empty file counts 1, and a trailing newline adds one
  // more.
  const auto loc = static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  plugin_api::FileContribution contribution(plugin_api::text::path_text(file), file,
                                            module_visibility(*module_name), loc);
  // An __init__.py resolves relative imports against its own name instead of its parent's.
  const bool is_package = file.filename() == "__init__.py";
  for (const ImportRecord& record : collect_python_imports(ts_tree_root_node(tree.get()), bytes)) {
    const std::string module = absolute_module(record.module, *module_name, is_package);
    const std::vector<const fs::path*> targets = imported_files(record, module, index);
    for (const fs::path* target : targets) {
      std::string target_id = plugin_api::text::path_text(*target);
      // Drops edges to the file itself. Example: in pkg/__init__.py, "from . import x" with no
      // pkg/x.py tries "pkg.x" and then "pkg", which is this file.
      if (target_id != contribution.id()) contribution.add_use(std::move(target_id), record.line);
    }
    // Only absolute imports that matched no file become packages, named by their first part as
    // written, so "numpy.linalg" gives "numpy".
    if (targets.empty() && !record.module.empty() && !record.module.starts_with('.')) {
      contribution.add_package_use(record.module.substr(0, record.module.find('.')), record.line);
    }
  }
  return contribution;
}

}  // namespace

plugin_api::Graph analyze_python(const fs::path& root, const plugin_api::AnalyzeOptions& options) {
  const std::vector<fs::path> files = collect_python_files(root, options.skip_tests);
  const ModuleIndex index = build_module_index(root, files);
  // The builder is sized by the number of collected files, even though files without a module name
  // add nothing.
  plugin_api::FileGraphBuilder graph(files.size());
  // Results reach the second lambda in index order, so the graph's order follows the collected
  // file list whichever worker finishes first.
  workers::map_in_order(
      files.size(), [&](std::size_t i) { return analyze_file(root, files[i], index, options); },
      [&](std::size_t, std::optional<plugin_api::FileContribution> contribution) {
        if (contribution) graph.add(std::move(*contribution));
      },
      workers::worker_count(), plugin_api::file_sizes(files));
  return graph.take();
}

}  // namespace quorvix::plugin_python
