#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipeline_support.hpp"
#include "plugins/registry.hpp"
#include "quorvix/complexity/annotate.hpp"

namespace quorvix::cli {
namespace {

namespace fs = std::filesystem;

// The metrics of a real tree's files, measured on the plugin's own syntax trees, equal those of a
// separate read and parse of each file; and the files are not read again, since they are gone
// before the metrics are applied.
TEST(SharedParses, RealTreesGetTheSameMetricsFromOneReadAndParsePerFile) {
  const fs::path fixtures = fs::path(QUORVIX_SOURCE_DIR) / "tests" / "fixtures";
  const struct {
    const char* plugin;
    fs::path tree;
    std::size_t files;
  } cases[] = {
      {"python", fs::path(QUORVIX_PYTHON_STDLIB) / "email", 10},
      {"javascript", fs::path(QUORVIX_SOURCE_DIR) / "node_modules" / "ajv", 10},
      // Rust files with test items measure a second parse of the text without them.
      {"rust", fixtures / "rust-test-items", 5},
      {"rust", fixtures / "rust-single-package", 8},
  };
  for (const auto& [plugin, tree, files] : cases) {
    SCOPED_TRACE(tree.string());
    test_support::ScratchDir scratch;
    const fs::path copy = scratch.path() / "tree";
    fs::copy(tree, copy, fs::copy_options::recursive);

    plugin_api::Graph separate = run_plugin(plugin, copy, {}).graph;
    complexity::annotate(separate.nodes, separate.file_paths);

    complexity::SharedParses shared;
    plugin_api::AnalyzeOptions options;
    options.parsed_file = [&](const plugin_api::ParsedFile& parsed) { shared.measure(parsed); };
    plugin_api::Graph once = run_plugin(plugin, copy, options).graph;
    fs::remove_all(copy);
    const std::size_t annotated = complexity::annotate(once.nodes, once.file_paths, shared);

    EXPECT_GE(annotated, files);
    ASSERT_EQ(once.nodes.size(), separate.nodes.size());
    for (std::size_t i = 0; i < once.nodes.size(); ++i) {
      EXPECT_EQ(once.nodes[i].id, separate.nodes[i].id);
      EXPECT_EQ(once.nodes[i].attributes, separate.nodes[i].attributes) << once.nodes[i].id;
    }
  }
}

}  // namespace
}  // namespace quorvix::cli
