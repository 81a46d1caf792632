/*
 * Tests for how JavaScript source paths become index keys under a root, how the file index keeps
 * one file per key, and how import specifiers resolve to indexed files through relative paths, the
 * "@/" alias and folder index files. They also cover which package a bare specifier names and how
 * lexical normalization folds dots. Every case runs against invented paths under "/p" and compares
 * plain strings or optionals.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_javascript/resolve.hpp"

namespace quorvix::plugin_javascript {
namespace {

namespace fs = std::filesystem;

// A one-letter root, so that "/pp/a.js" can check that a path counts as below the root only by
// whole components, not by a shared text prefix.
const fs::path kRoot = "/p";

// The expected keys drop at most one lower-case extension from the listed set, so "a.d.ts" keeps
// "a.d" and "A.JS" stays whole. A final "index" part is then dropped, which gives "" for the
// root's own index file. The root itself and anything outside it yield no key.
TEST(RelativeKey, DropsOneEcmascriptExtensionAndAFinalIndex) {
  // Empty parts collapse, a trailing slash is dropped and a "." part stays in the key as written;
  // "/p/" names the root, so it has no key, just like "/p".
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/p/src/lib/util.ts", "src/lib/util"},
      {"/p/src/lib/util.js", "src/lib/util"},
      {"/p/src/lib/util/index.tsx", "src/lib/util"},
      {"/p/src/a.mts", "src/a"},
      {"/p/src/a.cjs", "src/a"},
      {"/p/src/a.cts", "src/a"},
      {"/p/src/v.tsx", "src/v"},
      {"/p/src/w.jsx", "src/w"},
      {"/p/src/a.d.ts", "src/a.d"},
      {"/p/src/A.JS", "src/A.JS"},
      {"/p/src/a.b", "src/a.b"},
      {"/p/src/index.mjs", "src"},
      {"/p/index.js", ""},
      {"/p/index.ts", ""},
      {"/p/index", ""},
      {"/p", std::nullopt},
      {"/q/a.js", std::nullopt},
      {"/pp/a.js", std::nullopt},
      // spelled otherwise than the root, or with empty and dot names
      {"/p//src/./a.js", "src/./a"},
      {"//p/src/a.js", "src/a"},
      {"/p/src//a/", "src/a"},
      {"/p/", std::nullopt},
  };
  // Streaming the input path into the failure message names the failing case inside this single
  // loop.
  for (const auto& [path, key] : cases) EXPECT_EQ(relative_key(kRoot, path), key) << path;
}

// "src/foo.ts" and "src/foo/index.ts" both reduce to the key "src/foo", so three files yield two
// entries; listing them in the reverse order on the last line shows that the order of the list,
// not the file's shape, decides which one stays.
TEST(FileIndex, LaterFilesWithTheSameKeyWin) {
  const FileIndex index = build_file_index(kRoot, {"/p/src/foo.ts", "/p/src/foo/index.ts", "/p/index.js"});
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at("src/foo"), fs::path("/p/src/foo/index.ts"));
  EXPECT_EQ(index.at(""), fs::path("/p/index.js"));
  EXPECT_EQ(build_file_index(kRoot, {"/p/src/foo/index.ts", "/p/src/foo.ts"}).at("src/foo"), "/p/src/foo.ts");
}

// The cases expect an extension written in the specifier to be swapped for the indexed one
// ("./util.js" finds util.ts), and "@/" to start at the fifth argument, "/p/src". With both "a.ts"
// and "a.b.ts" indexed, "./a.b" finds a.ts. Bare names, absolute paths, "." in a folder without an
// index and paths that climb above the root all find nothing.
TEST(ResolveImport, FindsIndexedFilesByKeyThroughEachCandidate) {
  const ExtensionList ts = {"ts", "tsx", "mts", "cts", "js", "jsx"};
  const FileIndex index = build_file_index(
      kRoot, {"/p/src/app.ts", "/p/src/util.ts", "/p/src/view.tsx", "/p/src/lib/index.mts", "/p/src/a.b.ts",
              "/p/src/a.ts", "/p/other/deep.ts"});
  const fs::path importer = "/p/src/app.ts";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"./util.js", "/p/src/util.ts"},
      {"./util", "/p/src/util.ts"},
      {"./view", "/p/src/view.tsx"},
      {"./lib", "/p/src/lib/index.mts"},
      {"./lib/index.js", "/p/src/lib/index.mts"},
      {"./lib/", "/p/src/lib/index.mts"},
      {"./a.b", "/p/src/a.ts"},
      {"./sub/../util", "/p/src/util.ts"},
      {"../other/./deep", "/p/other/deep.ts"},
      {"@/util", "/p/src/util.ts"},
      {"@/../other/deep", "/p/other/deep.ts"},
      {"../../../../outside", std::nullopt},
      {"./missing", std::nullopt},
      {"util", std::nullopt},
      {".", std::nullopt},
      {"/p/src/util", std::nullopt},
  };
  for (const auto& [specifier, expected] : cases) {
    const auto found = resolve_import(specifier, importer, kRoot, "/p/src", index, ts);
    // Turning the found path into an optional string lets a miss and a hit be compared against the
    // same expected column.
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, expected) << specifier;
  }
}

// Here only "a.b/index.js" exists, so "./a.b" reaches the folder's own index once no sibling file
// matches.
TEST(ResolveImport, ABSpecifierTriesItsOwnIndexWhenNoSiblingMatches) {
  const FileIndex index = build_file_index(kRoot, {"/p/src/a.b/index.js"});
  EXPECT_EQ(resolve_import("./a.b", "/p/src/x.js", kRoot, "/p/src", index, {"js"}), fs::path("/p/src/a.b/index.js"));
}

TEST(ResolveImport, FindsTheRootsIndexFileByTheSpecifiersThatNameTheRoot) {
  struct Case {
    const char* importer;
    const char* specifier;
    std::optional<std::string> expected;
  };
  // "mjs" is in the list, so "./index.mjs" still reaches the indexed "/p/index.js".
  const ExtensionList js = {"js", "mjs"};
  const FileIndex index = build_file_index(kRoot, {"/p/index.js", "/p/other.js", "/p/lib/use.js"});
  // "." and ".." resolve to a folder's index: from /p they reach /p/index.js, and from /p/lib they
  // reach /p/index.js only when they climb to the root. /p/lib has no index file, so "." and "./"
  // from there find nothing, while "..", "../" or "../index.js" from /p itself leave the tree.
  const std::vector<Case> cases = {
      {"/p/esm.mjs", "./index.js", "/p/index.js"},
      {"/p/esm.mjs", "./index", "/p/index.js"},
      {"/p/esm.mjs", "./index.mjs", "/p/index.js"},
      {"/p/esm.mjs", "./", "/p/index.js"},
      {"/p/lib/use.js", "../index.js", "/p/index.js"},
      {"/p/lib/use.js", "../", "/p/index.js"},
      {"/p/lib/use.js", "../index", "/p/index.js"},
      {"/p/lib/use.js", "../other.js", "/p/other.js"},
      {"/p/esm.mjs", ".", "/p/index.js"},
      {"/p/lib/use.js", "..", "/p/index.js"},
      // what leaves the tree, and a folder without an index
      {"/p/esm.mjs", "..", std::nullopt},
      {"/p/lib/use.js", ".", std::nullopt},
      {"/p/esm.mjs", "../", std::nullopt},
      {"/p/esm.mjs", "../index.js", std::nullopt},
      {"/p/lib/use.js", "./", std::nullopt},
  };
  for (const auto& [importer, specifier, expected] : cases) {
    const auto found = resolve_import(specifier, importer, kRoot, kRoot, index, js);
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, expected)
        << importer << " " << specifier;
  }
  // In a TypeScript tree a ".js" specifier and a trailing-slash folder specifier both reach
  // index.ts.
  const ExtensionList ts = {"ts", "tsx", "js"};
  const FileIndex typescript = build_file_index(kRoot, {"/p/index.ts", "/p/b.ts", "/p/lib/a.ts"});
  for (const auto& [importer, specifier] : std::vector<std::pair<const char*, const char*>>{
           {"/p/b.ts", "./index.js"}, {"/p/b.ts", "./"}, {"/p/lib/a.ts", "../index.js"}, {"/p/lib/a.ts", "../"}}) {
    EXPECT_EQ(resolve_import(specifier, importer, kRoot, kRoot, typescript, ts), fs::path("/p/index.ts"))
        << importer << " " << specifier;
  }
  // A root that has no index file gives no match for "./".
  EXPECT_EQ(resolve_import("./", "/p/esm.mjs", kRoot, kRoot, build_file_index(kRoot, {"/p/other.js"}), js),
            std::nullopt);
}

// A scoped name keeps two segments, any other keeps one, and "node:fs" stays whole. An absolute
// path yields an empty name rather than none. Relative specifiers, the "@/" alias and the empty
// string yield none.
TEST(ExternalPackage, NamesThePackageOfABareSpecifier) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"react", "react"},
      {"lodash/fp", "lodash"},
      {"node:fs", "node:fs"},
      {"@scope/name", "@scope/name"},
      {"@scope/name/sub", "@scope/name"},
      {"@scope", "@scope"},
      {"/abs/path", ""},
      {"./a", std::nullopt},
      {"../a", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"@/a", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [specifier, expected] : cases) EXPECT_EQ(external_package(specifier), expected) << specifier;
}

// A ".." above the top stays at the top, and a trailing slash is dropped.
TEST(NormalizeLexically, FoldsDotsWithoutTheFileSystem) {
  EXPECT_EQ(normalize_lexically("/a/./b/../c"), "/a/c");
  EXPECT_EQ(normalize_lexically("/../../a"), "/a");
  EXPECT_EQ(normalize_lexically("/a/b/"), "/a/b");
}

}  // namespace
}  // namespace quorvix::plugin_javascript
