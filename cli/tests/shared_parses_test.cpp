#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipeline_support.hpp"
#include "plugins/registry.hpp"
#include "quorvix/complexity/annotate.hpp"

namespace quorvix::cli {
namespace {

namespace fs = std::filesystem;

struct BothWays {
  plugin_api::Graph separate;  // annotated by reading and parsing each file again
  plugin_api::Graph once;      // annotated from the plugin's own syntax trees
  std::size_t annotated_once = 0;
};

// A copy of `tree` analysed both ways; with `files_gone`, the copy is removed before the shared
// measurements are applied, so nothing can be read again.
BothWays measure_both_ways(const char* plugin, const fs::path& tree, bool files_gone) {
  test_support::ScratchDir scratch;
  const fs::path copy = scratch.path() / "tree";
  fs::copy(tree, copy, fs::copy_options::recursive);
  BothWays result;
  result.separate = run_plugin(plugin, copy, {}).graph;
  complexity::annotate(result.separate.nodes, result.separate.file_paths);

  complexity::SharedParses shared;
  plugin_api::AnalyzeOptions options;
  options.parsed_file = [&](const plugin_api::ParsedFile& parsed) { shared.measure(parsed); };
  result.once = run_plugin(plugin, copy, options).graph;
  if (files_gone) fs::remove_all(copy);
  result.annotated_once = complexity::annotate(result.once.nodes, result.once.file_paths, shared);
  return result;
}

void expect_same_attributes(const BothWays& both) {
  ASSERT_EQ(both.once.nodes.size(), both.separate.nodes.size());
  for (std::size_t i = 0; i < both.once.nodes.size(); ++i) {
    EXPECT_EQ(both.once.nodes[i].id, both.separate.nodes[i].id);
    EXPECT_EQ(both.once.nodes[i].attributes, both.separate.nodes[i].attributes) << both.once.nodes[i].id;
  }
}

const fs::path kFixtures = fs::path(QUORVIX_SOURCE_DIR) / "tests" / "fixtures";

// The metrics of a real tree's files, measured on the plugin's own syntax trees, equal those of a
// separate read and parse of each file; and the files are not read again, since they are gone
// before the metrics are applied.
TEST(SharedParses, RealTreesGetTheSameMetricsFromOneReadAndParsePerFile) {
  const struct {
    const char* plugin;
    fs::path tree;
    std::size_t files;
  } cases[] = {
      {"python", fs::path(QUORVIX_PYTHON_STDLIB) / "email", 10},
      {"javascript", fs::path(QUORVIX_SOURCE_DIR) / "node_modules" / "ajv", 10},
      // Rust files with test items measure the text without them, parsed again from their own tree.
      {"rust", kFixtures / "rust-test-items", 5},
      // Test items that are whole entries of an item list are measured on the first tree, passed
      // by; those that share a line with code outside them, or lead the file, are not.
      {"rust", kFixtures / "rust-test-item-lines", 5},
      {"rust", kFixtures / "rust-single-package", 8},
      // Mended Rust files find their test items in the mended tree and measure a parse of their
      // own text.
      {"rust", kFixtures / "rust-mended-test-items", 1},
      {"rust", kFixtures / "rust-grammar-pattern-field-attribute", 3},
  };
  for (const auto& [plugin, tree, files] : cases) {
    SCOPED_TRACE(tree.string());
    const BothWays both = measure_both_ways(plugin, tree, true);
    EXPECT_GE(both.annotated_once, files);
    expect_same_attributes(both);
  }
}

// A syntax error inside an item lets the file into the graph, but the text may not be Rust, so its
// test items stay and count in no `tloc`, however the file is measured.
TEST(SharedParses, ARustFileWithAnErrorInsideAnItemKeepsItsTestItems) {
  const BothWays both = measure_both_ways("rust", kFixtures / "rust-error-in-item", true);
  EXPECT_EQ(both.annotated_once, 1u);
  expect_same_attributes(both);
  EXPECT_FALSE(both.once.nodes.at(0).attributes.contains("tloc"));
}

}  // namespace
}  // namespace quorvix::cli
