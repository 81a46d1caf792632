/*
 * Builds the file-level import graph for a JavaScript-family project. analyze_ecmascript first
 * picks the source root, collects the files and indexes them by module key. It then runs
 * analyze_file once per file index and adds each contribution it returns to a FileGraphBuilder.
 * analyze_file reads and parses one file, counts its lines, and turns each import specifier into
 * one of two things: a use of an indexed file, or a use of an external package. Unresolvable
 * relative specifiers are dropped.
 */
#include "quorvix/plugin_javascript/analysis.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/file_graph.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_javascript/imports.hpp"
#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_javascript/resolve.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/thread_parser.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;
using plugin_api::Graph;

namespace {

using TreeHandle = std::unique_ptr<TSTree, decltype(&ts_tree_delete)>;

// Returns nothing when the file cannot be read as a regular file within kSourceFileLimit, or when
// parsing yields no tree. Such a file gets no node of its own, but it stays in the index, so other
// files can still point at it.
std::optional<plugin_api::FileContribution> analyze_file(const fs::path& file, const fs::path& root,
                                                         const fs::path& source_root, const FileIndex& index,
                                                         const EcmascriptDialect& dialect,
                                                         const plugin_api::AnalyzeOptions& options) {
  const TSLanguage* grammar = dialect.grammar(file);
  const std::optional<std::string> bytes = plugin_api::read_file_if_regular(file, plugin_api::kSourceFileLimit);
  if (!bytes) return std::nullopt;
  TSParser& parser = plugin_api::thread_parser(grammar);
  const TreeHandle tree(
      ts_parser_parse_string(&parser, nullptr, bytes->data(), static_cast<std::uint32_t>(bytes->size())),
      ts_tree_delete);
  if (!tree) return std::nullopt;
  // The tree is deleted when this function returns, so the callback can use the tree pointer only
  // during this call.
  if (options.parsed_file) options.parsed_file({file, *bytes, tree.get()});

  // Counts newlines plus one. "a\nb\n" gives 3, and an empty file gives 1.
  const auto loc = static_cast<std::int64_t>(std::count(bytes->begin(), bytes->end(), '\n')) + 1;
  plugin_api::FileContribution contribution(plugin_api::text::path_text(file), file, "public", loc);
  for (const ImportSpecifier& found : extract_import_specifiers(ts_tree_root_node(tree.get()), *bytes)) {
    if (auto target = resolve_import(found.specifier, file, root, source_root, index, dialect.resolution)) {
      std::string target_id = plugin_api::text::path_text(*target);
      // An import that resolves back to the importing file, such as './a.js' inside a.js, adds no
      // edge.
      if (target_id != contribution.id()) contribution.add_use(std::move(target_id), found.line);
    } else if (auto package = external_package(found.specifier)) {
      contribution.add_package_use(*package, found.line);
    }
  }
  return contribution;
}

}  // namespace

// Resolution keys are built against `root`, while the files come from `source_root`. `source_root`
// is `root/src` when that folder exists, otherwise `root` itself.
Graph analyze_ecmascript(const fs::path& root, const EcmascriptDialect& dialect,
                         const plugin_api::AnalyzeOptions& options) {
  const fs::path source_root = find_source_root(root);
  const std::vector<fs::path> files = collect_files(source_root, dialect.collected, options.skip_tests);
  const FileIndex index = build_file_index(root, files);

  plugin_api::FileGraphBuilder graph(files.size());
  // The first lambda analyses file i. The second receives each result and adds the present ones to
  // the builder. File sizes are passed along with the worker count.
  workers::map_in_order(
      files.size(), [&](std::size_t i) { return analyze_file(files[i], root, source_root, index, dialect, options); },
      [&](std::size_t, std::optional<plugin_api::FileContribution> contribution) {
        if (contribution) graph.add(std::move(*contribution));
      },
      workers::worker_count(), plugin_api::file_sizes(files));
  return graph.take();
}

}  // namespace quorvix::plugin_javascript
