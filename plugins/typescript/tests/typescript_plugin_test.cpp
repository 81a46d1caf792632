/*
 * Checks the TypeScript plugin end to end. Analyses of a fixture project and of a temporary tree
 * are turned into text lines by graph_lines and compared in full, with the project root written as
 * {root}. One run keeps test files and another skips them. A last test checks the name, detection,
 * levels, test-path rule and presets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvix/plugin_typescript/typescript_plugin.hpp"
#include "test_support.hpp"

namespace quorvix::plugin_typescript {
namespace {

using plugin_javascript::testing::fixture;
using plugin_javascript::testing::graph_lines;
using plugin_javascript::testing::TempDir;

// Runs a fresh plugin at the "files" level with default options except skip_tests, so each test
// sees only the effect of that one flag.
std::vector<std::string> analyzed_lines(const std::filesystem::path& root, bool skip_tests) {
  plugin_api::AnalyzeOptions options;
  options.skip_tests = skip_tests;
  return graph_lines(TypescriptPlugin().analyze(root, "files", options), root);
}

// ElementsAre fixes both count and order, and the expected lines are in plain string order,
// uses:10 before uses:2. Every extension of the dialect shows up as a target (view.tsx, esm.mts,
// common.cts). Bare package names become ext: nodes marked external, and types.d.ts is a node
// without edges. Both test files stay because skip_tests is false.
TEST(TypescriptAnalysis, ProjectFixtureGivesExactlyTheFilesPackagesAndImports) {
  const auto root = fixture("typescript-project");
  EXPECT_THAT(analyzed_lines(root, false),
              ::testing::ElementsAre(
                  "edge {root}/src/__tests__/util.test.ts -uses:1-> {root}/src/util.ts",
                  "edge {root}/src/__tests__/util.test.ts -uses:2-> ext:vitest",
                  "edge {root}/src/esm.mts -uses:1-> {root}/src/util.ts",
                  "edge {root}/src/feature.test.ts -uses:1-> {root}/src/feature/index.ts",
                  "edge {root}/src/feature/index.ts -uses:1-> {root}/src/esm.mts",
                  "edge {root}/src/main.ts -uses:1-> {root}/src/util.ts",
                  "edge {root}/src/main.ts -uses:10-> {root}/src/feature/index.ts",
                  "edge {root}/src/main.ts -uses:2-> {root}/src/view.tsx",
                  "edge {root}/src/main.ts -uses:3-> {root}/src/esm.mts",
                  "edge {root}/src/main.ts -uses:5-> {root}/src/common.cts",
                  "edge {root}/src/main.ts -uses:7-> {root}/src/feature/index.ts",
                  "edge {root}/src/main.ts -uses:9-> ext:zod",
                  "edge {root}/src/view.tsx -uses:1-> {root}/src/util.ts",
                  "node ext:vitest external vitest external=true",
                  "node ext:zod external zod external=true",
                  "node {root}/src/__tests__/util.test.ts file util.test.ts loc=3 visibility=public",
                  "node {root}/src/common.cts file common.cts loc=3 visibility=public",
                  "node {root}/src/esm.mts file esm.mts loc=3 visibility=public",
                  "node {root}/src/feature.test.ts file feature.test.ts loc=2 visibility=public",
                  "node {root}/src/feature/index.ts file index.ts loc=3 visibility=public",
                  "node {root}/src/main.ts file main.ts loc=11 visibility=public",
                  "node {root}/src/types.d.ts file types.d.ts loc=2 visibility=public",
                  "node {root}/src/util.ts file util.ts loc=2 visibility=public",
                  "node {root}/src/view.tsx file view.tsx loc=6 visibility=public"));
}

// With skip_tests set, a.test.ts under __tests__ and b.spec.ts are dropped as nodes. The two
// imports that name them leave no edge and no external node behind, so a.ts is the only line.
TEST(TypescriptAnalysis, SkippedTestFilesAreNoTargetsEither) {
  TempDir dir;
  dir.write("src/a.ts", "import { t } from './__tests__/a.test';\nimport { s } from './b.spec';\n");
  dir.write("src/__tests__/a.test.ts", "export const t = 1;\n");
  dir.write("src/b.spec.ts", "export const s = 1;\n");
  EXPECT_THAT(analyzed_lines(dir.path(), true),
              ::testing::ElementsAre("node {root}/src/a.ts file a.ts loc=3 visibility=public"));
}

// package.json alone does not make the plugin detect a project; adding tsconfig.json does. One
// preset passed in as a default gives one preset back.
TEST(TypescriptPlugin, DescribesItself) {
  const TypescriptPlugin plugin;
  EXPECT_EQ(plugin.name(), "typescript");
  TempDir dir;
  dir.write("package.json", "{}");
  EXPECT_FALSE(plugin.detect(dir.path(), {}));
  dir.write("tsconfig.json", "{}");
  EXPECT_TRUE(plugin.detect(dir.path(), {}));
  ASSERT_EQ(plugin.levels().size(), 1u);
  EXPECT_EQ(plugin.levels()[0].name, "files");
  EXPECT_TRUE(plugin.is_test_path("src/a.spec.ts"));
  const std::vector<plugin_api::Preset> defaults = {{"CPX", "CPX", "t", "p", std::nullopt, "hk", {}}};
  EXPECT_EQ(plugin.presets(defaults, {}).size(), 1u);
}

}  // namespace
}  // namespace quorvix::plugin_typescript
