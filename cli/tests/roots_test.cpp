/*
 * Tests for collect_roots and prune_roots. collect_roots builds named directory roots ("cargo",
 * "rustup", "registry", "rust-src", "target") from the home variables and from the output of
 * `rustc --print sysroot`. prune_roots drops every root that no node mentions, except "target".
 * FakeRustc puts a scripted `rustc` first on PATH, and collect_logged captures stderr, so a test
 * can check whether the rustc step was attempted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline_support.hpp"
#include "quorvix/test_support/fake_rustup.hpp"
#include "roots/roots.hpp"

namespace quorvix::cli {
namespace {

using test_support::ScopedEnv;
using test_support::ScratchDir;
using test_support::write_file;
using ::testing::HasSubstr;
using ::testing::Not;

// A PATH whose only `rustc` is the given script.
struct FakeRustc {
  // Declared before `path` so the directory exists when PATH's initializer reads it; members are
  // destroyed in reverse order, so PATH is restored before the directory goes.
  ScratchDir bin;
  ScopedEnv path;
  explicit FakeRustc(const std::string& script)
      : path("PATH", bin.path().string() + ":/usr/bin:/bin") {
    write_file(bin / "rustc", "#!/bin/sh\n" + script, true);
  }
};

// Returns the roots and fills `log` with everything collect_roots wrote to stderr; the "↳ rustc
// --print sysroot — " line in it shows that rustc was attempted.
graph::Roots collect_logged(const std::filesystem::path& root, std::string& log) {
  ::testing::internal::CaptureStderr();
  auto roots = collect_roots(root);
  log = ::testing::internal::GetCapturedStderr();
  return roots;
}

TEST(CollectRoots, WithoutHomeTheToolHomesSitAtTheFileSystemRoot) {
  // With HOME unset, the default homes become "/.cargo" and "/.rustup". rustc exits 1, so there is
  // no "rust-src", yet the attempt is still logged.
  ScopedEnv home("HOME", std::nullopt), cargo("CARGO_HOME", std::nullopt), rustup("RUSTUP_HOME", std::nullopt);
  FakeRustc rustc("exit 1\n");
  std::string log;
  auto roots = collect_logged("/work/tree", log);
  EXPECT_EQ(roots, (graph::Roots{{"cargo", "/.cargo"}, {"rustup", "/.rustup"}, {"target", "/work/tree"}}));
  EXPECT_THAT(log, HasSubstr("↳ rustc --print sysroot — "));
}

// Empty CARGO_HOME and RUSTUP_HOME drop both roots entirely, unlike unset ones, even though a
// registry tree exists on disk, and they stop rustc from being tried at all.
TEST(CollectRoots, EmptyHomesSwitchTheirRootsAndRustcOff) {
  ScratchDir cargo_home;
  write_file(cargo_home / "registry/src/index.crates.io-6f17d22bba15001f/x", "");
  ScopedEnv cargo("CARGO_HOME", ""), rustup("RUSTUP_HOME", "");
  std::string log;
  EXPECT_EQ(collect_logged("/r", log), (graph::Roots{{"target", "/r"}}));
  EXPECT_THAT(log, Not(HasSubstr("rustc")));
}

// Of the two registry directories, only the index.crates.io one becomes "registry". The script
// prints the sysroot padded with spaces only when its working directory is "/", so a "rust-src"
// result shows both the trimming and where rustc ran.
TEST(CollectRoots, FindsThePublicRegistrySourcesAndTheStandardLibrary) {
  ScratchDir cargo_home, sysroot;
  write_file(cargo_home / "registry/src/github.com-1ecc6299db9ec823/a", "");
  write_file(cargo_home / "registry/src/index.crates.io-6f17d22bba15001f/a", "");
  std::filesystem::create_directories(sysroot / "lib/rustlib/src/rust/library");
  ScopedEnv cargo("CARGO_HOME", cargo_home.path().string()), rustup("RUSTUP_HOME", "/opt/rustup");
  // rustc runs in the file system's root, where no analysed tree's toolchain file can reach it.
  FakeRustc rustc("[ \"$(pwd)\" = / ] && echo '  " + sysroot.path().string() + "  '\n");
  auto roots = collect_roots("/r");
  EXPECT_EQ(roots["registry"], cargo_home.path().string() + "/registry/src/index.crates.io-6f17d22bba15001f");
  EXPECT_EQ(roots["cargo"], cargo_home.path().string());
  EXPECT_EQ(roots["rust-src"], sysroot.path().string() + "/lib/rustlib/src/rust/library");
  EXPECT_EQ(roots["rustup"], "/opt/rustup");
}

// A rustup or cargo home inside the tree would let the tree's settings pick the rustc that runs.
TEST(CollectRoots, AToolHomeInsideTheTreeRunsNoRustc) {
  ScratchDir tree, sysroot;
  std::filesystem::create_directories(sysroot / "lib/rustlib/src/rust/library");
  FakeRustc rustc("echo " + sysroot.path().string() + "\n");
  // Each variable is tried on its own; the ScopedEnv ends with the iteration, so the first home is
  // restored before the second is set.
  for (const char* variable : {"RUSTUP_HOME", "CARGO_HOME"}) {
    ScopedEnv home(variable, (tree / "home").string());
    std::string log;
    auto roots = collect_logged(tree.path(), log);
    EXPECT_FALSE(roots.contains("rust-src")) << variable;
    EXPECT_THAT(log, Not(HasSubstr("rustc"))) << variable;
  }
}

TEST(CollectRoots, FailingOrMissingRustcLeavesOnlyTheStandardLibraryOut) {
  ScopedEnv cargo("CARGO_HOME", "/nowhere/cargo"), rustup("RUSTUP_HOME", "/nowhere/rustup");
  graph::Roots expected{{"cargo", "/nowhere/cargo"}, {"rustup", "/nowhere/rustup"}, {"target", "/r"}};
  {
    // Output from a rustc that exits nonzero is ignored, even a valid-looking "/".
    FakeRustc rustc("echo /; exit 1\n");
    EXPECT_EQ(collect_roots("/r"), expected);
  }
  // No directory on this PATH holds rustc, so it cannot start at all; the result is the same and
  // the attempt is still logged.
  ScopedEnv path("PATH", "/nonexistent");
  std::string log;
  EXPECT_EQ(collect_logged("/r", log), expected);
  EXPECT_THAT(log, HasSubstr("↳ rustc --print sysroot — "));  // also when it cannot start
}

// rustup with no default toolchain would take the one the tree's toolchain file names, were
// rustc run in the tree.
TEST(CollectRoots, AToolchainFileInTheTreeNeverChoosesRustc) {
  quorvix::test_support::FakeRustup rustup;
  ScratchDir tree;
  quorvix::test_support::write_hostile_toolchain_file(tree.path(), rustup);
  // The process itself sits in the tree, so only a rustc started elsewhere avoids the toolchain
  // file there; an empty `ran()` shows the fake rustup was never invoked.
  test_support::ScopedCwd cwd(tree.path());
  std::string log;
  auto roots = collect_logged(tree.path(), log);
  EXPECT_EQ(rustup.ran(), "");
  EXPECT_FALSE(roots.contains("rust-src"));
  EXPECT_THAT(log, HasSubstr("↳ rustc --print sysroot — "));
}

// Builds a "file" node with the given id and, when given, a "path" attribute of any value type.
plugin_api::Node node(std::string id, std::optional<plugin_api::AttrValue> path = std::nullopt) {
  plugin_api::Node node{std::move(id), "file", "n", std::nullopt, {}};
  if (path) node.attributes["path"] = *path;
  return node;
}

// A root is kept when its "{name}" appears anywhere in a node id, even mid-path as in
// "/abs/{cargo}/x", or in a string "path" attribute; an integer path attribute counts for nothing.
// Expected names follow the roots' iteration order.
TEST(PruneRoots, KeepsTargetAndTheRootsThatNodesMention) {
  graph::Roots all{{"cargo", "/c"}, {"registry", "/c/registry/src/x"}, {"rust-src", "/s"}, {"rustup", "/u"},
                   {"target", "/t"}};
  struct Case {
    std::vector<plugin_api::Node> nodes;
    std::vector<std::string> kept;
  } cases[] = {
      {{}, {"target"}},
      {{node("{registry}/serde/src/lib.rs")}, {"registry", "target"}},
      {{node("ext:std", std::string("{rust-src}/std/src/lib.rs"))}, {"rust-src", "target"}},
      {{node("ext:x", plugin_api::AttrValue(std::int64_t{3})), node("/abs/{cargo}/x")}, {"cargo", "target"}},
  };
  for (const auto& c : cases) {
    graph::Roots roots = all;
    prune_roots(c.nodes, roots);
    std::vector<std::string> kept;
    for (const auto& [name, dir] : roots) kept.push_back(name);
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace
}  // namespace quorvix::cli
