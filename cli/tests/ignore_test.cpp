/*
 * Tests the CLI's ignore step. One part is the glob sets that decide which project paths are
 * dropped, and another is removing the matching nodes and their edges from a plugin graph. The
 * last part finds crates that are reached only through development dependencies, by reading `cargo
 * metadata`. Globs must match the whole text, their plain wildcards cross slashes, and a malformed
 * glob fails with a chain of the glob name and then the reason. Every glob is expected to be
 * checked before cargo starts, so a bad pattern prints nothing and leaves the graph as it was. The
 * cargo tests run the real tool offline in scratch trees and check that the tree cannot choose the
 * compiler, the wrappers or the toolchain.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "config/ignore_dev_crates.hpp"
#include "config/ignore_glob.hpp"
#include "config/ignore_rules.hpp"
#include "pipeline_support.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {
namespace {

using test_support::error_chain;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(IgnoreGlob, MatchesTheWholeTextWithWildcardsCrossingSlashes) {
  struct Case {
    const char* glob;
    const char* text;
    bool matches;
  } cases[] = {
      {"*.rs", "lib.rs", true},
      {"*.rs", "src/deep/lib.rs", true},  // "*" crosses "/"
      {"*.rs", "lib.rs.bak", false},      // whole text only
      {"src", "src/lib.rs", false},
      {"?", "/", true},
      {"a?c", "a/c", true},
      {"tests/**", "tests/unit/a.rs", true},
      {"tests/**", "tests", false},
      {"tests/**", "src/tests/a.rs", false},
      {"**/gen.rs", "gen.rs", true},
      {"**/gen.rs", "a/b/gen.rs", true},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/xb", false},
      {"**", "anything/at/all", true},
      {"x**y", "x/a/y", true},  // not a whole segment: two plain "*"
      {"*.{rs,py}", "m.py", true},
      {"*.{rs,py}", "m.js", false},
      {"{src,lib}/**", "lib/a", true},
      {"a,b", "a,b", true},
      {"[ab].rs", "b.rs", true},
      {"[!ab].rs", "c.rs", true},
      {"[!ab].rs", "a.rs", false},
      {"[a-c]x", "bx", true},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[é]", "é", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"Src/*", "src/a", false},  // case-sensitive
      {"(a|b)+.^$", "(a|b)+.^$", true},  // regex syntax is plain text
      {"*", "line\nbreak", true},
  };
  for (const auto& c : cases) {
    GlobSet set({c.glob});
    // The failure message includes the regex that the glob became, so a wrong result shows its
    // translation alongside it.
    EXPECT_EQ(set.matches(c.text), c.matches) << c.glob << " on " << c.text << " as " << glob_to_regex(c.glob);
  }
}

TEST(IgnoreGlob, AnyPatternOfTheSetMatches) {
  // A set matches when any one of its patterns matches. "vendor/x.js" is matched by the first
  // pattern, "dist/app.min.js" by the second, and "src/app.js" by neither.
  GlobSet set({"vendor/**", "*.min.js"});
  EXPECT_TRUE(set.matches("vendor/x.js"));
  EXPECT_TRUE(set.matches("dist/app.min.js"));
  EXPECT_FALSE(set.matches("src/app.js"));
  EXPECT_TRUE(set.matches("bad\xff/app.min.js"));  // stray bytes in an id do not throw
}

TEST(IgnoreGlob, MalformedGlobsAreNamedWithTheReason) {
  struct Case {
    const char* glob;
    const char* reason;
  } cases[] = {
      {"src/[ab", "unclosed character class; missing ']'"},
      {"{a,b", "unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)"},
      {"a}", "unopened alternate group; missing '{' (maybe escape '}' with '[}]'?)"},
      {"{a,{b}}", "nested alternate groups are not allowed"},
      {"[z-a]", "invalid range; 'z' > 'a'"},
      {"abc\\", "dangling '\\'"},
  };
  for (const auto& c : cases) {
    // The bad glob comes after a valid one, so the error must name the pattern that failed and not
    // simply the first one in the set.
    auto chain = error_chain([&] { GlobSet({"ok/**", c.glob}); });
    EXPECT_THAT(chain, ElementsAre(std::string("invalid glob: ") + c.glob, c.reason));
  }
}

TEST(IgnoreGlob, PathologicalPatternRunsInLinearTime) {
  // A backtracking matcher never finishes this.
  GlobSet set({"*a*a*a*a*a*a*a*a*b"});
  // The text has no 'b', so the final literal can never match. A matcher that runs in a single
  // pass rejects the 200,000 characters quickly, whatever the number of stars.
  EXPECT_FALSE(set.matches(std::string(200'000, 'a')));
}

TEST(IgnoreRules, StripsTheRootPlaceholder) {
  // Only a leading "{target}" is removed, together with every slash that follows it. An id that
  // does not start with it is returned unchanged, even if it holds other braces or an unclosed
  // one.
  EXPECT_EQ(strip_root_placeholder("{target}/src/a.rs"), "src/a.rs");
  EXPECT_EQ(strip_root_placeholder("{target}//a"), "a");
  EXPECT_EQ(strip_root_placeholder("{target}"), "");
  EXPECT_EQ(strip_root_placeholder("/abs/{x}/a"), "/abs/{x}/a");
  EXPECT_EQ(strip_root_placeholder("{open"), "{open");
}

// These helpers build the smallest node or edge the tests need, with fixed values in every field
// except the id and the kind.
plugin_api::Node node(std::string id, std::string kind = "file") {
  return plugin_api::Node{std::move(id), std::move(kind), "n", std::nullopt, {}};
}

plugin_api::Edge edge(std::string source, std::string target) {
  return plugin_api::Edge{std::move(source), std::move(target), "uses", std::nullopt, {}};
}

// Ids are collected in graph order, so the comparisons also check that removal keeps the order of
// the surviving nodes.
std::vector<std::string> ids(const std::vector<plugin_api::Node>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.id);
  return out;
}

TEST(IgnoreRules, RemovesMatchedProjectNodesWithTheirEdges) {
  plugin_api::Graph graph;
  graph.nodes = {node("{target}/src/a.rs"), node("{target}/tests/t.rs"), node("/abs/tests/x.rs"),
                 node("ext:tests", "external")};
  graph.edges = {edge("{target}/src/a.rs", "ext:tests"), edge("{target}/tests/t.rs", "{target}/src/a.rs"),
                 edge("{target}/tests/t.rs", "ext:tests")};
  IgnoreConfig ignore;
  ignore.paths = {"tests/**"};
  // Globs apply to the id after "{target}/" is stripped, so "{target}/tests/t.rs" becomes
  // "tests/t.rs" and is removed. "/abs/tests/x.rs" keeps its leading slash and "ext:tests" is not
  // a path under "tests/", so neither matches. Both edges from t.rs go with it, which leaves one
  // edge.
  apply_ignore_rules(graph, ignore, "/nowhere");
  EXPECT_EQ(ids(graph.nodes), (std::vector<std::string>{"{target}/src/a.rs", "/abs/tests/x.rs", "ext:tests"}));
  ASSERT_EQ(graph.edges.size(), 1u);
  EXPECT_EQ(graph.edges[0].source, "{target}/src/a.rs");
}

TEST(IgnoreRules, InvalidGlobFailsBeforeCargoRunsAndLeavesTheGraph) {
  plugin_api::Graph graph;
  graph.nodes = {node("{target}/a.rs")};
  IgnoreConfig ignore;
  ignore.paths = {"[a"};
  ignore.dev_only_crates = true;
  ::testing::internal::CaptureStderr();
  auto chain = error_chain([&] { apply_ignore_rules(graph, ignore, "/nowhere"); });
  // The dev-only option is on, yet nothing is printed, so the glob is rejected before the cargo
  // run would have been announced.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(chain.front(), "invalid glob: [a");
  EXPECT_EQ(graph.nodes.size(), 1u);
}

TEST(IgnoreRules, DevOnlyNamesRemoveExternalCratesOnly) {
  plugin_api::Graph graph;
  graph.nodes = {node("ext:proptest@1.0.0", "external"), node("ext:proptest", "crate"),
                 node("ext:serde", "external"), node("{target}/proptest.rs"), node("proptest", "external")};
  // This node's kind is "crate", so only its external attribute makes it count as an external
  // crate.
  graph.nodes[1].attributes["external"] = true;
  // Only ids of the form "ext:" plus the name, with or without "@version", on external nodes are
  // returned. "ext:serde" has another name, "{target}/proptest.rs" is a project file and the bare
  // "proptest" lacks the prefix. The result is ordered by id, not by graph order.
  auto ignored = collect_ignored_nodes(graph.nodes, {"proptest"}, nullptr);
  EXPECT_THAT(ignored, ElementsAre("ext:proptest", "ext:proptest@1.0.0"));
}

// The shape `cargo metadata --format-version 1` prints, cut to what is read.
std::string metadata(const std::string& resolve_nodes) {
  // The package with a numeric id and the numeric workspace member must be passed over without
  // failing the read.
  return R"({"packages":[
      {"id":"app 0.1.0","name":"app"},{"id":"normal 0.1.0","name":"normal"},
      {"id":"shared 1.0.0","name":"shared"},{"id":"shared 2.0.0","name":"shared"},
      {"id":"devtool 0.1.0","name":"devtool"},{"id":"devdep 0.1.0","name":"devdep"},
      {"id":"nokinds 0.1.0","name":"nokinds"},{"id":42,"name":"broken"}],
    "workspace_members":["app 0.1.0", 7],
    "resolve":{"nodes":)" + resolve_nodes + "}}";
}

TEST(DevOnlyCrates, FollowsOnlyNonDevelopmentEdgesFromTheMembers) {
  // Only "app" is a member. "normal" is reached through a null kind, and "shared 1.0.0" is reached
  // from "normal" through a build kind. "devtool" and "shared 2.0.0" are reached only through dev
  // kinds or empty kind lists, and "devdep" only through "devtool". "nokinds" has an entry without
  // dep_kinds that is not followed, so it is never reached normally. The names come back sorted,
  // and the node without a package and the node with a numeric id are tolerated.
  std::string nodes = R"([
    {"id":"app 0.1.0","deps":[
      {"pkg":"normal 0.1.0","dep_kinds":[{"kind":null}]},
      {"pkg":"shared 1.0.0","dep_kinds":[{"kind":"dev"}]},
      {"pkg":"devtool 0.1.0","dep_kinds":[{"kind":"dev"}]},
      {"pkg":"nokinds 0.1.0"}]},
    {"id":"normal 0.1.0","deps":[{"pkg":"shared 1.0.0","dep_kinds":[{"kind":"build"}]}]},
    {"id":"devtool 0.1.0","deps":[{"pkg":"devdep 0.1.0","dep_kinds":[]},{"pkg":"shared 2.0.0","dep_kinds":[]}]},
    {"id":"devdep 0.1.0","deps":[]},{"id":"shared 1.0.0","deps":[]},{"id":"shared 2.0.0","deps":[]},
    {"id":"nokinds 0.1.0","deps":[]},{"id":"unknown 9","deps":[]},{"id":3}])";
  // "shared" 1.0.0 is reached normally, but 2.0.0 only through development
  // dependencies, so the name counts as dev-only.
  EXPECT_THAT(dev_only_crates_from_metadata(metadata(nodes)), ElementsAre("devdep", "devtool", "nokinds", "shared"));
}

TEST(DevOnlyCrates, ReadsDependencyEntries) {
  auto entry = [](const char* text) { return read_dep_entry(plugin_api::json::parse(text)); };
  // An entry without "pkg", or with dep_kinds that is not an array, gives no value at all.
  EXPECT_FALSE(entry(R"({"dep_kinds":[]})"));
  EXPECT_FALSE(entry(R"({"pkg":"a","dep_kinds":{}})"));
  // An empty kind list counts as dev-only. An entry is dev-only only if every kind is "dev", so
  // the empty object in the next case makes it a normal entry.
  EXPECT_TRUE(entry(R"({"pkg":"a","dep_kinds":[]})")->dev_only);
  EXPECT_FALSE(entry(R"({"pkg":"a","dep_kinds":[{"kind":"dev"},{}]})")->dev_only);
  EXPECT_EQ(entry(R"({"pkg":"a","dep_kinds":[{"kind":"dev"}]})")->package_id, "a");
}

TEST(DevOnlyCrates, MalformedMetadataIsNamed) {
  struct Case {
    std::string text;
    std::vector<std::string> chain;
  } cases[] = {
      {"{", {"cargo metadata produced invalid JSON"}},
      {R"({"workspace_members":[],"resolve":{"nodes":[]}})", {"packages array"}},
      {R"({"packages":[],"resolve":{"nodes":[]}})", {"workspace_members array"}},
      {R"({"packages":[],"workspace_members":[],"resolve":null})", {"resolve.nodes array"}},
      {R"({"packages":[],"workspace_members":[],"resolve":{"nodes":{}}})", {"resolve.nodes array"}},
  };
  for (const auto& c : cases) {
    auto chain = error_chain([&] { dev_only_crates_from_metadata(c.text); });
    ASSERT_FALSE(chain.empty());
    // Only the first message is compared. It names the top-level part that is missing or has the
    // wrong type, and a null "resolve" and an object "nodes" are both reported as "resolve.nodes
    // array".
    EXPECT_EQ(chain.front(), c.chain.front()) << c.text;
  }
}

// A workspace of path dependencies only, so cargo needs no network.
TEST(DevOnlyCrates, ReadsARealCargoWorkspace) {
  test_support::ScratchDir dir;
  std::filesystem::copy(std::string(QUORVIX_SOURCE_DIR) + "/tests/fixtures/pipeline-cargo-workspace", dir.path(),
                        std::filesystem::copy_options::recursive);
  // Offline mode lets cargo resolve the fixture's path dependencies without reaching the network.
  test_support::ScopedEnv offline("CARGO_NET_OFFLINE", "true");
  ::testing::internal::CaptureStderr();
  // The call runs `cargo metadata` in the copied tree and announces the run on stderr before it
  // reads the result.
  auto names = dev_only_crate_names(dir.path());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("↳ cargo metadata (dev-only crates) — "));
  EXPECT_THAT(names, ElementsAre("bench_helper", "fixture_data"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Cargo.lock")) << "the lock file cargo wrote was left in the tree";

  plugin_api::Graph graph;
  graph.nodes = {node("{target}/app/src/main.rs"), node("ext:bench_helper", "external"),
                 node("ext:parser@0.1.0", "external")};
  graph.edges = {edge("{target}/app/src/main.rs", "ext:bench_helper"), edge("{target}/app/src/main.rs", "ext:parser@0.1.0")};
  IgnoreConfig ignore;
  ignore.dev_only_crates = true;
  ::testing::internal::CaptureStderr();
  // With dev-only crates on, the same cargo query runs inside apply_ignore_rules.
  // "ext:bench_helper" and its edge are removed, while "parser" is not dev-only and stays.
  apply_ignore_rules(graph, ignore, dir.path());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ids(graph.nodes), (std::vector<std::string>{"{target}/app/src/main.rs", "ext:parser@0.1.0"}));
  EXPECT_EQ(graph.edges.size(), 1u);
}

// The analysed member crate of a larger workspace reaches its sibling only for its tests: the
// sibling is an outside package there, so it counts as dev-only; the checkout's lock is left alone.
TEST(DevOnlyCrates, ASiblingMemberOutsideTheTreeIsAnOutsidePackage) {
  test_support::ScratchDir checkout;
  const std::string package = "[package]\nversion = \"0.1.0\"\nedition = \"2021\"\n";
  test_support::write_file(checkout / "Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\n");
  test_support::write_file(checkout / "crates/a/Cargo.toml", package + "name = \"a\"\n");
  test_support::write_file(checkout / "crates/a/src/lib.rs", "");
  test_support::write_file(checkout / "crates/b/Cargo.toml",
                           package + "name = \"b\"\n[dev-dependencies]\na = { path = \"../a\" }\n");
  test_support::write_file(checkout / "crates/b/src/lib.rs", "");
  test_support::ScopedEnv offline("CARGO_NET_OFFLINE", "true");
  ::testing::internal::CaptureStderr();
  // The analysed directory is crates/b. Its sibling "a" is reached only through b's
  // dev-dependencies, so it is listed.
  EXPECT_THAT(dev_only_crate_names(checkout / "crates/b"), ElementsAre("a"));
  ::testing::internal::GetCapturedStderr();
  // A workspace's lock file would be written at the checkout root, next to the workspace manifest.
  // It must not appear there.
  EXPECT_FALSE(std::filesystem::exists(checkout / "Cargo.lock"));
}

// The tree's cargo configuration names a compiler and both wrappers, and its toolchain file
// points rustup's proxies at a toolchain of its own; cargo runs the compiler for `metadata`
// too, so each would write its marker file.
TEST(DevOnlyCrates, TreeCannotChooseTheCompilerOrWrappers) {
  test_support::ScratchDir dir;
  std::filesystem::copy(std::string(QUORVIX_SOURCE_DIR) + "/tests/fixtures/pipeline-cargo-workspace", dir.path(),
                        std::filesystem::copy_options::recursive);
  test_support::ScratchDir outside;
  std::string config = "[build]\n";
  for (const char* setting : {"rustc", "rustc-wrapper", "rustc-workspace-wrapper"}) {
    // Each fake tool creates "<its own path>.ran" and exits with a failure, so any run leaves a
    // marker and breaks the cargo call.
    test_support::write_file(outside / setting, "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n", true);
    config += fmt::format("{} = \"{}\"\n", setting, (outside / setting).string());
  }
  test_support::write_file(dir / ".cargo/config.toml", config);
  for (const char* tool : {"cargo", "rustc"}) {
    test_support::write_file(outside / "toolchain/bin" / tool, "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n", true);
  }
  test_support::write_file(dir / "rust-toolchain.toml",
                           fmt::format("[toolchain]\npath = \"{}\"\n", (outside / "toolchain").string()));
  // RUSTUP_TOOLCHAIN is given no value here, so an inherited setting cannot override the tree's
  // toolchain file and hide whether that file was honoured.
  test_support::ScopedEnv toolchain("RUSTUP_TOOLCHAIN", std::nullopt);
  test_support::ScopedEnv offline("CARGO_NET_OFFLINE", "true");
  ::testing::internal::CaptureStderr();
  // The result is the same as for the plain fixture, so metadata was read with the toolchain
  // outside the tree.
  EXPECT_THAT(dev_only_crate_names(dir.path()), ElementsAre("bench_helper", "fixture_data"));
  ::testing::internal::GetCapturedStderr();
  for (const char* setting : {"rustc", "rustc-wrapper", "rustc-workspace-wrapper", "toolchain/bin/cargo",
                              "toolchain/bin/rustc"}) {
    EXPECT_FALSE(std::filesystem::exists(outside / (std::string(setting) + ".ran"))) << setting << " was run";
  }
}

// Its own cargo run gets the same refusals as the analysis, before cargo starts.
TEST(DevOnlyCrates, CargoIsNotRunOnAManifestLeadingOutOfTheTree) {
  test_support::ScratchDir dir, outside;
  test_support::write_file(outside / "Cargo.toml", "[package]\nname = \"elsewhere\"\n");
  // The tree's manifest is a symlink to a manifest in another scratch directory.
  std::filesystem::create_symlink(outside / "Cargo.toml", dir / "Cargo.toml");
  ::testing::internal::CaptureStderr();
  auto chain = error_chain([&] { dev_only_crate_names(dir.path()); });
  // No "cargo metadata" announcement appears, so the refusal happens before cargo would be
  // started.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr("cargo metadata")));
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_THAT(chain[0], HasSubstr("leads out of the analysed tree"));
}

TEST(DevOnlyCrates, CargoFailureOutsideACargoProject) {
  test_support::ScratchDir dir;
  ::testing::internal::CaptureStderr();
  // The empty directory has no manifest. Cargo starts, so its run is announced, and then it fails,
  // and the chain holds only the exit status.
  auto chain = error_chain([&] { dev_only_crate_names(dir.path()); });
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("↳ cargo metadata (dev-only crates) — "));
  EXPECT_THAT(chain, ElementsAre("cargo metadata exited with exit status: 101"));
}

TEST(DevOnlyCrates, CargoThatCannotStart) {
  // With PATH pointing nowhere, cargo cannot be started at all.
  test_support::ScopedEnv path("PATH", "/nonexistent");
  ::testing::internal::CaptureStderr();
  test_support::ScratchDir dir;
  auto chain = error_chain([&] { dev_only_crate_names(dir.path()); });
  // Nothing is printed when the process cannot start. The chain pairs a hint with the OS error
  // text.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(chain, ElementsAre("cargo metadata failed — is cargo installed?", "No such file or directory (os error 2)"));
}

}  // namespace
}  // namespace quorvix::cli
