/*
 * Tests for the JavaScript source walk: which paths count as tests, which files collect_files
 * keeps in a real temporary tree, how links and names that are not UTF-8 are treated, when "src"
 * becomes the source root, and what counts as a project marker. Each tree is built with TempDir,
 * and every file-system case is compared as a sorted list of relative names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_javascript/source_files.hpp"
#include "test_support.hpp"

namespace quorvix::plugin_javascript {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Returns the collected files as names relative to `directory`, sorted so that the expectations do
// not depend on the order in which the file system lists entries.
std::vector<std::string> collected(const fs::path& directory, const ExtensionList& extensions, bool skip_tests) {
  std::vector<std::string> names;
  for (const auto& file : collect_files(directory, extensions, skip_tests)) {
    names.push_back(file.lexically_relative(directory).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Test directories (test, tests, __tests__, __mocks__) and ".test"/".spec" or "_test"/"_spec"
// stems count as tests. Stems named just "spec" or "test", a "testing" folder and "latest" do not.
// "src/a.test" is not a test path, while the extensionless "my_test" is.
TEST(EcmascriptTestPath, RecognisesTestDirectoriesNamesAndStems) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"src/component.test.js", true}, {"src/__mocks__/api.js", true},  {"test/a.js", true},
      {"a/tests/b.ts", true},          {"src/__tests__/x.ts", true},    {"src/my_spec.js", true},
      {"src/my_test.d.ts", true},      {"a.spec.tsx", true},            {"src/spec.js", false},
      {"src/testing/a.js", false},     {"src/latest.js", false},        {"src/test.js", false},
      {"src/a.test", false},           {"my_test", true},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(ecmascript_is_test_path(path), expected) << path;
}

// Left out of the expected list: the upper-case "App.JS", the hidden ".js" and ".cache", "f.", the
// build folders (dist, out, build, target, __pycache__, node_modules), the config, minified and
// bundle names, and everything inside a folder named "x.bundle.js".
TEST(CollectFiles, KeepsListedExtensionsAndLeavesHiddenBuildAndGeneratedFilesOut) {
  TempDir dir;
  for (const char* name : {"a.js", "b.jsx", "c.mjs", "d.cjs", "e.ts", "App.JS", ".js", "f.", "lib/g.js",
                           ".cache/h.js", "dist/i.js", "out/j.js", "build/k.js", "target/l.js",
                           "__pycache__/m.js", "node_modules/n/index.js", "app.config.js", "bundle.min.js",
                           "lib.umd.js", "x.bundle.js/inner.js", "deep/er/still.js", "a.test.js"}) {
    dir.write(name, "");
  }
  EXPECT_THAT(collected(dir.path(), {"js", "jsx", "mjs", "cjs"}, false),
              ::testing::ElementsAre("a.js", "a.test.js", "b.jsx", "c.mjs", "d.cjs", "deep/er/still.js",
                                     "lib/g.js"));
  // With skip_tests set, a.test.js goes, and the narrower list also drops b.jsx, c.mjs and d.cjs.
  EXPECT_THAT(collected(dir.path(), {"js"}, true), ::testing::ElementsAre("a.js", "deep/er/still.js", "lib/g.js"));
}

// A directory link back to its parent, a link to a file and a dangling link are all left out, so
// only the real file remains; a directory that does not exist yields an empty list rather than an
// error.
TEST(CollectFiles, FollowsNoLinksSoLoopsEndAndLinkedFilesAreNotSources) {
  TempDir dir;
  dir.write("src/a.js");
  fs::create_directory_symlink(dir.path() / "src", dir.path() / "src/loop");
  fs::create_symlink(dir.path() / "src/a.js", dir.path() / "src/link.js");
  fs::create_symlink(dir.path() / "missing.js", dir.path() / "src/dangling.js");
  EXPECT_THAT(collected(dir.path() / "src", {"js"}, false), ::testing::ElementsAre("a.js"));
  EXPECT_THAT(collected(dir.path() / "no-such-dir", {"js"}, false), ::testing::IsEmpty());
}

// The name "ok-\xff.js" still ends in ".js" and is kept, "bad.j\xff" matches no extension, and a
// folder whose name starts with "." stays hidden even when the rest of its name is not UTF-8.
TEST(CollectFiles, NonUtf8NamesAreJudgedByTheirTextForm) {
  TempDir dir;
  dir.write("ok-\xff.js");
  dir.write("bad.j\xff");
  dir.write(".\xff/hidden.js");
  EXPECT_THAT(collected(dir.path(), {"js"}, false), ::testing::ElementsAre("ok-\xff.js"));
}

// find_source_root falls back to the root when there is no src, when src is a plain file, or when
// src is a link that leads out of the tree. A src link to a directory inside the tree is taken,
// and the path returned is the link's own path.
TEST(SourceRoot, IsSrcWhenThatIsADirectory) {
  TempDir dir;
  EXPECT_EQ(find_source_root(dir.path()), dir.path());
  dir.write("src");  // a file named src is no source root
  EXPECT_EQ(find_source_root(dir.path()), dir.path());
  TempDir linked;
  fs::create_directory(linked.path() / "real");
  fs::create_directory_symlink(linked.path() / "real", linked.path() / "src");
  EXPECT_EQ(find_source_root(linked.path()), linked.path() / "src");
  // One that leads out of the tree is no source root: nothing outside is walked.
  TempDir elsewhere;
  fs::remove(linked.path() / "src");
  fs::create_directory_symlink(elsewhere.path(), linked.path() / "src");
  EXPECT_EQ(find_source_root(linked.path()), linked.path());
}

// A directory named like the marker counts, and so does a link to an existing file; a dangling
// link does not.
TEST(MarkerDetection, CountsFilesDirectoriesAndLiveLinksOnly) {
  TempDir dir;
  EXPECT_FALSE(plugin_api::detect_with_marker(dir.path(), "package.json"));
  fs::create_directory(dir.path() / "package.json");
  EXPECT_TRUE(plugin_api::detect_with_marker(dir.path(), "package.json"));
  dir.write("real.json");
  fs::create_symlink(dir.path() / "real.json", dir.path() / "tsconfig.json");
  EXPECT_TRUE(plugin_api::detect_with_marker(dir.path(), "tsconfig.json"));
  fs::create_symlink(dir.path() / "gone", dir.path() / "setup.py");
  EXPECT_FALSE(plugin_api::detect_with_marker(dir.path(), "setup.py"));
}

}  // namespace
}  // namespace quorvix::plugin_javascript
