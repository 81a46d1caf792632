/*
 * Runs the JavaScript plugin end to end on fixtures and temporary folders, then compares the
 * resulting graph with expected text lines. Each line is an edge "source -uses:line-> target" or a
 * node with its attributes. The analysed root is written as {root}, and packages appear as ext:
 * ids. The tests cover several cases: skipping tests, import lines, self-imports, malformed or
 * huge input, unreadable entries run by an unprivileged user, and the plugin's description of
 * itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "quorvix/plugin_javascript/javascript_plugin.hpp"
#include "test_support.hpp"

namespace quorvix::plugin_javascript {
namespace {

using testing::fixture;
using testing::graph_lines;
using testing::TempDir;

// Always asks for the "files" level, the one level the plugin offers.
plugin_api::Graph analyze(const std::filesystem::path& root, bool skip_tests = false) {
  plugin_api::AnalyzeOptions options;
  options.skip_tests = skip_tests;
  return JavascriptPlugin().analyze(root, "files", options);
}

// Lines present only when test files are analysed: the mock folder, the test file, and the package
// the test file alone imports.
const std::vector<std::string> kModulesTestLines = {
    "edge {root}/src/__mocks__/api.js -uses:1-> {root}/src/config.cjs",
    "edge {root}/src/component.test.js -uses:1-> {root}/src/lib/helper.js",
    "edge {root}/src/component.test.js -uses:2-> ext:@jest/globals",
    "node {root}/src/__mocks__/api.js file api.js loc=2 visibility=public",
    "node {root}/src/component.test.js file component.test.js loc=3 visibility=public",
    "node ext:@jest/globals external @jest/globals external=true",
};

// Expected graph lines for the javascript-modules fixture when test files are skipped.
const std::vector<std::string> kModulesLines = {
    "edge {root}/src/app.js -uses:1-> ext:react",
    "edge {root}/src/app.js -uses:13-> {root}/src/lib/helper.js",
    "edge {root}/src/app.js -uses:14-> ext:node:fs",
    "edge {root}/src/app.js -uses:2-> {root}/src/lib/helper.js",
    "edge {root}/src/app.js -uses:4-> {root}/src/config.cjs",
    "edge {root}/src/app.js -uses:5-> ext:lodash",
    "edge {root}/src/app.js -uses:6-> ext:react",
    "edge {root}/src/app.js -uses:7-> ext:@scope/pkg",
    "edge {root}/src/app.js -uses:8-> {root}/src/lib/index.mjs",
    "edge {root}/src/broken.js -uses:1-> {root}/src/lib/helper.js",
    "edge {root}/src/broken.js -uses:3-> {root}/src/config.cjs",
    "edge {root}/src/lib/helper.js -uses:1-> {root}/src/app.js",
    "edge {root}/src/lib/index.mjs -uses:1-> {root}/src/lib/helper.js",
    "edge {root}/src/lib/index.mjs -uses:2-> {root}/src/lib/widget.jsx",
    "edge {root}/src/lib/widget.jsx -uses:1-> ext:react",
    "node {root}/src/app.js file app.js loc=15 visibility=public",
    "node {root}/src/broken.js file broken.js loc=4 visibility=public",
    "node {root}/src/config.cjs file config.cjs loc=2 visibility=public",
    "node {root}/src/empty.js file empty.js loc=1 visibility=public",
    "node {root}/src/lib/helper.js file helper.js loc=6 visibility=public",
    "node {root}/src/lib/index.mjs file index.mjs loc=3 visibility=public",
    "node {root}/src/lib/widget.jsx file widget.jsx loc=4 visibility=public",
    "node ext:@scope/pkg external @scope/pkg external=true",
    "node ext:lodash external lodash external=true",
    "node ext:node:fs external node:fs external=true",
    "node ext:react external react external=true",
};

// Lines sort as plain text, so "-uses:13->" comes before "-uses:2->". That is why the edges above
// are listed in that order.
std::vector<std::string> sorted(std::vector<std::string> lines, const std::vector<std::string>& more = {}) {
  lines.insert(lines.end(), more.begin(), more.end());
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(JavascriptAnalysis, ModulesFixtureGivesExactlyTheFilesPackagesAndImports) {
  const auto root = fixture("javascript-modules");
  EXPECT_EQ(graph_lines(analyze(root), root), sorted(kModulesLines, kModulesTestLines));
}

TEST(JavascriptAnalysis, SkippingTestsLeavesTestFilesAndTheirPackagesOut) {
  const auto root = fixture("javascript-modules");
  EXPECT_EQ(graph_lines(analyze(root, true), root), sorted(kModulesLines));
}

TEST(JavascriptAnalysis, NodesComeOnceInCreationOrderAndRepeatedImportsStay) {
  TempDir dir;
  dir.write("a.js", "import r from 'react';\nimport again from 'react';\n");
  const auto graph = analyze(dir.path());
  ASSERT_EQ(graph.nodes.size(), 2u);
  EXPECT_EQ(graph.nodes[0].id, (dir.path() / "a.js").string());
  EXPECT_EQ(graph.nodes[1].id, "ext:react");
  ASSERT_EQ(graph.edges.size(), 2u);
  EXPECT_EQ(graph.edges[0].line, 1u);
  EXPECT_EQ(graph.edges[1].line, 2u);
}

// With no src folder the root itself is scanned. The root's index.js has the empty key, so
// './index' reaches it. a.js importing './a.js' is a self-import and adds no edge. The two-line
// a.js has loc=3 because it ends in a newline.
TEST(JavascriptAnalysis, WithoutSrcTheRootIsScannedAndItsIndexIsATarget) {
  TempDir dir;
  dir.write("index.js", "import { a } from './a';\n");
  dir.write("a.js", "import main from './index';\nimport self from './a.js';\n");
  EXPECT_THAT(graph_lines(analyze(dir.path()), dir.path()),
              ::testing::ElementsAre("edge {root}/a.js -uses:1-> {root}/index.js",
                                     "edge {root}/index.js -uses:1-> {root}/a.js",
                                     "node {root}/a.js file a.js loc=3 visibility=public",
                                     "node {root}/index.js file index.js loc=2 visibility=public"));
}

TEST(JavascriptAnalysis, BadContentIsAnalysedAsFarAsItParses) {
  TempDir dir;
  dir.write("bad-utf8.js", "const s = '\xff\xfe';\nimport x from 'ok-\xc3\xa9';\nimport y from 'bad-\xff';\n");
  std::string deep = "const a = ";
  // 100000 nested brackets check that the cursor walk still reaches the import that follows them.
  deep += std::string(100000, '[') + std::string(100000, ']') + ";\nimport z from 'deep';\n";
  dir.write("deep.js", deep);
  std::string huge;
  // 20000 lines ending in newlines give loc=20001, and each require gives its own edge, 20000 in
  // all.
  for (int i = 0; i < 20000; ++i) huge += "export const v" + std::to_string(i) + " = require('pkg" + "');\n";
  dir.write("huge.js", huge);
  // The length is given explicitly so the leading NUL byte is kept. The file has one newline, so
  // loc=2.
  dir.write("binary.js", std::string("\0\x01\x02import q from 'q';\n", 23));
  dir.write("name-\xff.js", "import n from 'named';\n");

  const auto graph = analyze(dir.path());
  const auto lines = graph_lines(graph, dir.path());
  EXPECT_THAT(lines, ::testing::Contains("edge {root}/bad-utf8.js -uses:2-> ext:ok-\xc3\xa9"));
  EXPECT_THAT(lines, ::testing::Contains("edge {root}/deep.js -uses:2-> ext:deep"));
  EXPECT_THAT(lines, ::testing::Contains("node {root}/huge.js file huge.js loc=20001 visibility=public"));
  EXPECT_THAT(lines, ::testing::Contains("edge {root}/name-\xef\xbf\xbd.js -uses:1-> ext:named"));
  EXPECT_THAT(lines, ::testing::Contains("node {root}/binary.js file binary.js loc=2 visibility=public"));
  for (const auto& node : graph.nodes) EXPECT_NE(node.id, "ext:bad-\xff");
  EXPECT_EQ(std::count_if(graph.edges.begin(), graph.edges.end(),
                          [](const auto& edge) { return edge.target == "ext:pkg"; }),
            20000);
}

// The graph an unprivileged user's analysis gives, one line each, or its error's text; and its
// lines on standard error.
testing::UnprivilegedRun analyze_without_privileges(const std::filesystem::path& root, bool skip_tests = false) {
  return testing::run_without_privileges([&] {
    std::string text;
    for (const std::string& line : graph_lines(analyze(root, skip_tests), root)) text += line + "\n";
    return text;
  });
}

// b.js and the locked folder are made unreadable before an unprivileged run.
TEST(JavascriptAnalysis, UnreadableFilesAndDirectoriesAreLeftOut) {
  TempDir dir;
  testing::let_others_in(dir);
  dir.write("a.js", "import b from './b';\n");
  const auto b = dir.write("b.js", "import c from 'c';\n");
  dir.write("locked/c.js", "import d from 'd';\n");
  std::filesystem::permissions(b, std::filesystem::perms::none);
  std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::none);
  // b.js stays in the index, so a.js still names it, but it is no node of its own.
  EXPECT_EQ(analyze_without_privileges(dir.path()).result,
            "edge {root}/a.js -uses:1-> {root}/b.js\n"
            "node {root}/a.js file a.js loc=2 visibility=public\n");
  // Access to the locked folder is restored so the temporary folder can be removed afterwards.
  std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_all);
}

// A folder whose files would all be left out anyway (a hidden one, an installed package, a build
// output, and a test folder when test files are left out) is no loss when it cannot be read.
TEST(JavascriptAnalysis, UnreadableFoldersThatWouldNotBeAnalysedAreNotWarnedAbout) {
  TempDir dir;
  testing::let_others_in(dir);
  dir.write("package.json", "{}");
  dir.write("src/a.js", "import x from 'x';\n");
  // Each folder gets one m.js and is then locked. Only src/locked holds files that would have been
  // analysed: the others are hidden, under node_modules, a build output, or a test folder while
  // tests are skipped.
  const char* locked[] = {"src/.cache", "src/node_modules/pkg", "src/dist", "src/__tests__", "src/locked"};
  for (const char* folder : locked) {
    dir.write(std::string(folder) + "/m.js");
    std::filesystem::permissions(dir.path() / folder, std::filesystem::perms::none);
  }
  testing::UnprivilegedRun run = analyze_without_privileges(dir.path(), true);
  EXPECT_EQ(run.result, "edge {root}/src/a.js -uses:1-> ext:x\n"
                        "node ext:x external x external=true\n"
                        "node {root}/src/a.js file a.js loc=2 visibility=public\n");
  // Exactly one unreadable entry is reported, and it is src/locked.
  EXPECT_THAT(run.log, ::testing::EndsWith("] warning: 1 entry could not be read and was left out of the analysis: " +
                                           (dir.path() / "src/locked").string() + "\n"));
  for (const char* folder : locked) std::filesystem::permissions(dir.path() / folder, std::filesystem::perms::owner_all);
}

// detect needs the package.json marker. "src/spec.js" is not a test path: its file name has no
// ".spec." and its stem "spec" has no _spec ending.
TEST(JavascriptPlugin, DescribesItself) {
  const JavascriptPlugin plugin;
  EXPECT_EQ(plugin.name(), "javascript");
  TempDir dir;
  EXPECT_FALSE(plugin.detect(dir.path(), {}));
  dir.write("package.json", "{}");
  EXPECT_TRUE(plugin.detect(dir.path(), {}));
  const auto levels = plugin.levels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].name, "files");
  EXPECT_TRUE(plugin.is_test_path("src/__mocks__/api.js"));
  EXPECT_FALSE(plugin.is_test_path("src/spec.js"));
  EXPECT_TRUE(plugin.versions(dir.path(), {}).empty());
  EXPECT_TRUE(plugin.thresholds().empty());
}

}  // namespace
}  // namespace quorvix::plugin_javascript
