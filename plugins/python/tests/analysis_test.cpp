/*
 * Runs the Python plugin end to end over temporary trees and checks the resulting graph lines,
 * file paths and warnings. Permission tests run the analysis as an unprivileged user through
 * run_without_privileges, which reports a result string and the log. let_others_in opens the
 * temporary directory to that user. Tests that lock folders give them back owner permissions at
 * the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_python/python_plugin.hpp"
#include "test_support.hpp"

namespace quorvix::plugin_python {
namespace {

namespace fs = std::filesystem;
using plugin_javascript::testing::graph_lines;
using plugin_javascript::testing::let_others_in;
using plugin_javascript::testing::run_without_privileges;
using plugin_javascript::testing::TempDir;
using plugin_javascript::testing::UnprivilegedRun;

// Analyses at the only level the plugin describes, with default options.
plugin_api::Graph analyze(const fs::path& root) { return PythonPlugin().analyze(root, "files", {}); }

// What an analysis run by an unprivileged user says: "no error" or its error's text, and its
// lines on standard error.
UnprivilegedRun analyze_without_privileges(const fs::path& root) {
  return run_without_privileges([&] {
    analyze(root);
    // This is reached only when analyze did not throw.
    return std::string("no error");
  });
}

TEST(PythonAnalysis, AnUnreadableModuleFailsWithTheOperatingSystemsTextAlone) {
  TempDir dir;
  let_others_in(dir);
  dir.write("a.py", "import os\n");
  // b.py is readable by its owner alone, so the unprivileged run cannot open it; the result must
  // be exactly the system's message with its error number, with no path or prefix.
  fs::permissions(dir.write("b.py", "import sys\n"), fs::perms::owner_read);
  EXPECT_EQ(analyze_without_privileges(dir.path()).result, "Permission denied (os error 13)");
}

TEST(PythonAnalysis, UnreadableDirectoriesAreLeftOutWithAWarningNamingThem) {
  TempDir one;
  let_others_in(one);
  one.write("a.py", "import os\n");
  one.write("locked/b.py");
  // A directory with no permissions cannot be listed, so b.py inside it is skipped instead of
  // failing the run.
  fs::permissions(one.path() / "locked", fs::perms::none);
  UnprivilegedRun run = analyze_without_privileges(one.path());
  EXPECT_EQ(run.result, "no error");
  EXPECT_THAT(run.log, ::testing::EndsWith("] warning: 1 entry could not be read and was left out of the analysis: " +
                                           (one.path() / "locked").string() + "\n"));

  TempDir many;
  let_others_in(many);
  for (const char* name : {"p", "q", "r", "s"}) {
    many.write(std::string(name) + "/m.py");
    fs::permissions(many.path() / name, fs::perms::none);
  }
  run = analyze_without_privileges(many.path());
  // With four unreadable folders the warning names three, in no fixed order, and counts the rest
  // as "and 1 more".
  EXPECT_THAT(run.log, ::testing::ContainsRegex(
                           "warning: 4 entries could not be read and were left out of the analysis: [^,]+/[pqrs], "
                           "[^,]+/[pqrs], [^,]+/[pqrs] and 1 more\n$"));
  // Left as they were, an owner without privileges could not clean up.
  fs::permissions(one.path() / "locked", fs::perms::owner_all);
  for (const char* name : {"p", "q", "r", "s"}) fs::permissions(many.path() / name, fs::perms::owner_all);
}

// A folder whose files would all be left out anyway (a hidden one, a virtual environment, a
// cache, and a test folder when test files are left out) is no loss when it cannot be read.
TEST(PythonAnalysis, UnreadableFoldersThatWouldNotBeAnalysedAreNotWarnedAbout) {
  TempDir dir;
  let_others_in(dir);
  dir.write("a.py", "import os\n");
  // Every locked folder but pkg/locked sits where collection would skip it anyway: hidden, virtual
  // environment, cache, node_modules, and tests when test files are skipped.
  const char* locked[] = {".git/objects", "venv/lib", "__pycache__", "pkg/node_modules", "tests", "pkg/locked"};
  for (const char* folder : locked) {
    dir.write(std::string(folder) + "/m.py");
    fs::permissions(dir.path() / folder, fs::perms::none);
  }
  auto run_with = [&](bool skip_tests) {
    return run_without_privileges([&] {
      plugin_api::AnalyzeOptions options;
      options.skip_tests = skip_tests;
      return std::to_string(PythonPlugin().analyze(dir.path(), "files", options).nodes.size()) + " nodes";
    });
  };
  UnprivilegedRun run = run_with(true);
  // Two nodes: a.py and the external os it imports.
  EXPECT_EQ(run.result, "2 nodes");
  EXPECT_THAT(run.log, ::testing::EndsWith("] warning: 1 entry could not be read and was left out of the analysis: " +
                                           (dir.path() / "pkg/locked").string() + "\n"));
  // When tests are kept, the locked tests folder is a real loss and joins pkg/locked in the
  // warning.
  EXPECT_THAT(run_with(false).log,
              ::testing::ContainsRegex("warning: 2 entries could not be read and were left out of the analysis: "
                                       "[^,]+/(tests|pkg/locked), [^,]+/(tests|pkg/locked)\n$"));
  for (const char* folder : locked) fs::permissions(dir.path() / folder, fs::perms::owner_all);
}

TEST(PythonAnalysis, FifosLinksAndLinkLoopsAreNoModules) {
  TempDir dir;
  dir.write("a.py", "import x\nimport link\nimport b\n");
  dir.write("pkg/b.py");
  // A FIFO named x.py is not a regular file, so it yields no module and `import x` stays external.
  ASSERT_EQ(::mkfifo((dir.path() / "x.py").c_str(), 0600), 0);
  // link.py points at a.py and self.py points at itself; neither becomes a module, and the
  // directory link pkg/loop is not followed back into the root. `import b` stays external because
  // pkg/b.py is the module pkg.b, not b.
  fs::create_symlink(dir.path() / "a.py", dir.path() / "link.py");
  fs::create_symlink(dir.path() / "self.py", dir.path() / "self.py");
  fs::create_directory_symlink(dir.path(), dir.path() / "pkg/loop");
  EXPECT_THAT(graph_lines(analyze(dir.path()), dir.path()),
              ::testing::ElementsAre("edge {root}/a.py -uses:1-> ext:x", "edge {root}/a.py -uses:2-> ext:link",
                                     "edge {root}/a.py -uses:3-> ext:b", "node ext:b external b external=true",
                                     "node ext:link external link external=true", "node ext:x external x external=true",
                                     "node {root}/a.py file a.py loc=4 visibility=public",
                                     "node {root}/pkg/b.py file b.py loc=1 visibility=public"));
}

// The id of a file whose name is not UTF-8 names no file; the graph keeps the real path beside it.
TEST(PythonAnalysis, EveryFileNodeKeepsItsRealPath) {
  TempDir dir;
  // The \xff byte makes the name invalid UTF-8; path_text gives its id, and file_paths maps that
  // id back to the real path.
  const fs::path odd = dir.write("pkg/odd-\xff.py", "import os\n");
  const fs::path plain = dir.write("pkg/plain.py");
  const plugin_api::Graph graph = analyze(dir.path());
  EXPECT_THAT(graph.file_paths,
              ::testing::UnorderedElementsAre(::testing::Pair(plugin_api::text::path_text(odd), odd),
                                              ::testing::Pair(plain.string(), plain)));
}

// Only an absolute import that names nothing from the root is looked up below src/; one that
// resolves from the root, a relative one and an outside package are left as they were.
TEST(PythonAnalysis, AbsoluteImportsFallBackToTheSrcLayout) {
  TempDir dir;
  dir.write("pyproject.toml");
  dir.write("src/pkg/__init__.py");
  // `from pkg import b` yields the candidates pkg.b and pkg, which are found only under src/.
  // os.path shows as ext:os, and the relative .missing import resolves to nothing and gives no
  // edge.
  dir.write("src/pkg/a.py", "from pkg import b\nimport os.path\nfrom .missing import y\n");
  // `from util import helper` finds util.py at the root, so src/util.py is not used.
  dir.write("src/pkg/b.py", "import pkg.a\nfrom util import helper\n");
  dir.write("util.py");
  dir.write("src/util.py");
  // A test under tests/ also reaches src/pkg/a.py through the fallback, since the default options
  // keep tests.
  dir.write("tests/test_a.py", "from pkg.a import thing\n");
  std::vector<std::string> edges = graph_lines(analyze(dir.path()), dir.path());
  // Only edges are compared; node lines are dropped.
  std::erase_if(edges, [](const std::string& line) { return !line.starts_with("edge "); });
  EXPECT_THAT(edges, ::testing::ElementsAre("edge {root}/src/pkg/a.py -uses:1-> {root}/src/pkg/__init__.py",
                                            "edge {root}/src/pkg/a.py -uses:1-> {root}/src/pkg/b.py",
                                            "edge {root}/src/pkg/a.py -uses:2-> ext:os",
                                            "edge {root}/src/pkg/b.py -uses:1-> {root}/src/pkg/a.py",
                                            "edge {root}/src/pkg/b.py -uses:2-> {root}/util.py",
                                            "edge {root}/tests/test_a.py -uses:1-> {root}/src/pkg/a.py"));
}

TEST(PythonPlugin, DetectsItsMarkersAndDescribesOneFilesLevel) {
  const PythonPlugin plugin;
  EXPECT_EQ(plugin.name(), "python");
  for (const char* marker : {"pyproject.toml", "setup.py", "setup.cfg"}) {
    TempDir dir;
    EXPECT_FALSE(plugin.detect(dir.path(), {}));
    fs::create_directory(dir.path() / marker);  // a directory of that name counts
    EXPECT_TRUE(plugin.detect(dir.path(), {})) << marker;
  }
  TempDir other;
  other.write("setup.txt");
  other.write("requirements.txt");
  EXPECT_FALSE(plugin.detect(other.path(), {}));

  const std::vector<plugin_api::Level> levels = plugin.levels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].name, "files");
  // The single `uses` kind of the level must carry the flow flag.
  EXPECT_TRUE(levels[0].edge_kinds.at("uses").flow);
  EXPECT_TRUE(plugin.is_test_path("pkg/tests/a.py"));
  EXPECT_FALSE(plugin.is_test_path("pkg/a.py"));
}

}  // namespace
}  // namespace quorvix::plugin_python
