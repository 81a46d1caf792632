/*
 * Checks the pure functions that turn paths into dotted module names, index files by module,
 * resolve written imports into absolute modules and lookup candidates, and classify visibility and
 * test paths. Each test is a table of inputs and expected outputs, and the input is streamed into
 * the failure message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "quorvix/plugin_python/modules.hpp"
#include "quorvix/plugin_python/source_files.hpp"

namespace quorvix::plugin_python {
namespace {

namespace fs = std::filesystem;

TEST(PythonModuleName, FromThePathBelowTheRoot) {
  const fs::path root = "/p";
  // Directories become dot-separated parts and `.py` is dropped, while dots inside a file name
  // stay. An __init__.py names its package, so the root's own __init__.py names nothing. Only
  // `.py` counts, not `.pyi`, and a path outside the root names nothing. Invalid UTF-8 becomes the
  // replacement character.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/p/pkg/util.py", "pkg.util"},
      {"/p/pkg/sub/__init__.py", "pkg.sub"},
      {"/p/setup.py", "setup"},
      {"/p/__init__.py", std::nullopt},
      {"/p/a.b.py", "a.b"},
      {"/p/pkg/readme.txt", std::nullopt},
      {"/p/pkg/__init__.pyi", std::nullopt},
      {"/elsewhere/x.py", std::nullopt},
      {"/p/bad\xff/x.py", "bad\xef\xbf\xbd.x"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(python_module_name(root, path), expected) << path;
}

TEST(PythonModuleIndex, ALaterFileWithTheSameNameWins) {
  const fs::path root = "/p";
  // pkg/a.py and pkg/a/__init__.py both name pkg.a, and the later one is kept; /p/__init__.py has
  // no name, so one entry remains.
  const ModuleIndex index = build_module_index(root, {"/p/pkg/a.py", "/p/pkg/a/__init__.py", "/p/__init__.py"});
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.at("pkg.a"), fs::path("/p/pkg/a/__init__.py"));
}

TEST(PythonImports, RelativeModulesAndTheirCandidates) {
  // importer module, whether it is an __init__.py, module as written, names → candidates in lookup order
  const std::vector<std::tuple<std::string, bool, std::string, std::vector<std::string>, std::vector<std::string>>>
      cases = {
          {"pkg.mod", false, ".", {"x"}, {"pkg.x", "pkg"}},
          {"pkg.mod", false, ".sub", {"y"}, {"pkg.sub.y", "pkg.sub"}},
          {"pkg.mod", false, "..", {"z"}, {"z"}},
          {"pkg.mod", false, "...", {"z"}, {"z"}},
          {"pkg.mod", false, "....deep.er", {}, {"deep.er"}},
          {"pkg", true, ".", {"x"}, {"pkg.x", "pkg"}},
          {"pkg", true, "..", {"z"}, {"z"}},
          {"pkg.sub", true, "..other", {"a", "b"}, {"pkg.other.a", "pkg.other.b", "pkg.other"}},
          {"a.b.c.d", false, "...x", {}, {"a.x"}},
          {"setup", false, ".", {"x"}, {"x"}},
          {"pkg.mod", false, "pkg", {"mod"}, {"pkg.mod", "pkg"}},
          {"pkg.mod", false, "os.path", {}, {"os.path"}},
          {"pkg.mod", false, "", {"x"}, {"x"}},
      };
  // Trace: in pkg.mod, `.` is the package pkg, so `from . import x` tries pkg.x and then pkg. Each
  // extra dot climbs one package, so `...x` in a.b.c.d gives a.x. Climbing past the top leaves
  // only the written remainder. An __init__.py is its own package, so `.` in pkg stays pkg. The
  // names come first and the module last.
  for (const auto& [importer, is_package, written, names, expected] : cases) {
    const std::string module = absolute_module(written, importer, is_package);
    EXPECT_EQ(import_candidates(module, names), expected) << written << " in " << importer;
  }
}

TEST(PythonModuleVisibility, FromTheLastNamePart) {
  // Only the last dotted part decides. A double-underscore prefix reads private, while a leading
  // single underscore or a dunder name such as __main__ reads restricted. `__` and `_` alone are
  // restricted, and everything else, the empty name included, is public.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pkg.__main__", "restricted"}, {"pkg.__secret", "private"}, {"_helpers", "restricted"},
      {"api", "public"},              {"pkg.__init__x", "private"}, {"__", "restricted"},
      {"_", "restricted"},            {"pkg._", "restricted"},      {"", "public"},
  };
  for (const auto& [module, expected] : cases) EXPECT_EQ(module_visibility(module), expected) << module;
}

TEST(PythonTestPath, DirectoriesConftestAndTestFileNames) {
  // A `test` or `tests` folder anywhere counts, but `testing` does not. File names count only as
  // conftest.py, test_*.py or *_test.py, so contest.py, latest.py and test_.txt stay ordinary.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"tests/test_x.py", true}, {"conftest.py", true},       {"pkg/x_test.py", true},
      {"test_util.py", true},    {"testing.py", false},       {"pkg/test/helpers.py", true},
      {"a/tests", true},         {"pkg/conftest.py", true},   {"test_.txt", false},
      {"latest.py", false},      {"pkg/testing/x.py", false}, {"contest.py", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(python_is_test_path(path), expected) << path;
}

}  // namespace
}  // namespace quorvix::plugin_python
