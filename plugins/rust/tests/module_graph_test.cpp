#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"
#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_rust {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using quorvix::test_support::ScratchDir;
using quorvix::test_support::write_file;

constexpr const char* kPackageId = "path+file:///pkg#0.1.0";

// One workspace member "pkg" with the given targets (name, kind, source below the tree).
CargoMetadata single_package(const ScratchDir& tree, std::vector<CargoTarget> targets) {
  for (auto& target : targets) target.src_path = (tree.path() / target.src_path).string();
  CargoMetadata metadata;
  metadata.packages.push_back({kPackageId, "pkg", "0.1.0", (tree.path() / "Cargo.toml").string(), std::move(targets)});
  metadata.workspace_members = {kPackageId};
  return metadata;
}

CargoMetadata library_only(const ScratchDir& tree) { return single_package(tree, {{"pkg", {"lib"}, "src/lib.rs"}}); }

plugin_api::Graph analyse_root(const std::filesystem::path& root, const CargoMetadata& metadata, bool skip_tests = true) {
  ModuleGraph graph;
  package_crate_records(metadata, graph);
  build_module_graph(metadata, root, skip_tests, graph);
  return assemble_file_graph(graph);
}

plugin_api::Graph analyse(const ScratchDir& tree, const CargoMetadata& metadata, bool skip_tests = true) {
  return analyse_root(tree.path(), metadata, skip_tests);
}

std::string relative(const ScratchDir& tree, const std::string& id) {
  std::string prefix = tree.path().string() + "/";
  return id.starts_with(prefix) ? id.substr(prefix.size()) : id;
}

std::vector<std::string> edge_lines(const ScratchDir& tree, const plugin_api::Graph& graph) {
  std::vector<std::string> lines;
  for (const auto& edge : graph.edges) {
    std::string line = edge.line ? std::to_string(*edge.line) : "-";
    lines.push_back(relative(tree, edge.source) + " " + edge.kind + ":" + line + " " + relative(tree, edge.target));
  }
  return lines;
}

std::vector<std::string> error_chain(const std::function<void()>& body) {
  try {
    body();
  } catch (const plugin_api::Error& error) {
    return error.chain();
  }
  return {};
}

TEST(UseResolution, SelfSuperGlobsAndGroups) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "pub mod a;\nmod x;\n");
  write_file(tree / "src/a.rs", "pub mod b;\npub mod c;\n");
  write_file(tree / "src/a/b.rs",
             "use super::c::*;\n"
             "pub use super::*;\n"
             "use self::inner::Y;\n"
             "use self::Z;\n"
             "use crate::{self, x::B};\n"
             "mod inner;\n");
  write_file(tree / "src/a/b/inner.rs", "");
  write_file(tree / "src/a/c.rs", "");
  write_file(tree / "src/x.rs", "");
  EXPECT_THAT(edge_lines(tree, analyse(tree, library_only(tree))),
              IsSupersetOf({"src/a/b.rs uses:1 src/a/c.rs", "src/a/b.rs reexports:2 src/a.rs",
                            "src/a/b.rs uses:3 src/a/b/inner.rs", "src/a/b.rs uses:5 src/lib.rs",
                            "src/a/b.rs uses:5 src/x.rs"}));
}

TEST(UseResolution, ReexportChainsStopAfterEightSteps) {
  ScratchDir tree;
  // lib re-exports Item from m1, m1 from m2, ... m9 defines it: a consumer's path follows
  // eight re-exports and stops in m9's re-exporter, m8... counted from the root's own entry.
  std::string lib = "mod consumer;\n";
  for (int i = 1; i <= 10; ++i) lib += "mod m" + std::to_string(i) + ";\n";
  lib += "pub use m1::Item;\n";
  write_file(tree / "src/lib.rs", lib);
  for (int i = 1; i <= 9; ++i) {
    write_file(tree / ("src/m" + std::to_string(i) + ".rs"), "pub use crate::m" + std::to_string(i + 1) + "::Item;\n");
  }
  write_file(tree / "src/m10.rs", "pub struct Item;\n");
  write_file(tree / "src/consumer.rs", "use crate::Item;\n");
  auto edges = edge_lines(tree, analyse(tree, library_only(tree)));
  EXPECT_THAT(edges, IsSupersetOf({"src/consumer.rs uses:1 src/m8.rs"}));
}

TEST(UseResolution, CyclicReexportsEndAndPathEntriesComeFirst) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "mod a;\nmod b;\nmod user;\npub use a::Loop;\n");
  write_file(tree / "src/a.rs", "pub use crate::b::Loop;\n");
  write_file(tree / "src/b.rs", "pub use crate::a::Loop;\n");
  write_file(tree / "src/user.rs", "use crate::a::Y;\nfn f() { crate::a::X::new(); }\n");
  auto edges = edge_lines(tree, analyse(tree, library_only(tree)));
  // The path in code gives the one "uses" edge to a.rs, without a line.
  EXPECT_THAT(edges, IsSupersetOf({"src/user.rs uses:- src/a.rs"}));
  EXPECT_EQ(std::count(edges.begin(), edges.end(), "src/user.rs uses:1 src/a.rs"), 0);
}

TEST(ModuleTree, LibraryAndBinaryDeclaringOneModule) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "pub mod util;\n");
  write_file(tree / "src/main.rs", "mod util;\nfn main() { util::run(); }\n");
  write_file(tree / "src/util.rs", "pub fn run() {}\n");
  auto graph = analyse(tree, single_package(tree, {{"pkg", {"lib"}, "src/lib.rs"}, {"pkg", {"bin"}, "src/main.rs"}}));
  ASSERT_EQ(graph.nodes.size(), 3u);
  // The binary's util record keeps main.rs as its path, so main.rs takes its visibility.
  EXPECT_EQ(relative(tree, graph.nodes[1].id), "src/main.rs");
  EXPECT_EQ(std::get<std::string>(graph.nodes[1].attributes.at("visibility")), "private");
  EXPECT_EQ(std::get<std::string>(graph.nodes[1].attributes.at("crate")), "pkg (bin)");
  EXPECT_THAT(edge_lines(tree, graph), ElementsAre("src/lib.rs contains:- src/main.rs", "src/lib.rs contains:- src/util.rs"));
}

// Declared twice for one file, the module's file is read once and keeps its own edges.
TEST(ModuleTree, AModuleDeclaredTwiceForOneFile) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "#[cfg(unix)]\nmod x;\n#[cfg(not(unix))]\nmod x;\nmod y;\n");
  write_file(tree / "src/x.rs", "\nuse crate::y::Y;\n");
  write_file(tree / "src/y.rs", "pub struct Y;\n");
  EXPECT_THAT(edge_lines(tree, analyse(tree, library_only(tree))),
              ElementsAre("src/lib.rs contains:- src/x.rs", "src/lib.rs contains:- src/y.rs", "src/x.rs uses:2 src/y.rs"));
}

TEST(ModuleTree, LinesAndItemsOfEachFile) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "mod one;\nmod newline;\nmod empty;\n");
  write_file(tree / "src/one.rs", "pub struct One;");
  write_file(tree / "src/newline.rs", "use a::b;\nuse c::d;\nstruct S;\nimpl S {}\n#[cfg(test)]\nmod tests {\n}\n");
  write_file(tree / "src/empty.rs", "");
  auto graph = analyse(tree, library_only(tree));
  auto attribute = [&](std::size_t node, const char* key) {
    auto found = graph.nodes[node].attributes.find(key);
    return found == graph.nodes[node].attributes.end() ? -1 : std::get<std::int64_t>(found->second);
  };
  ASSERT_EQ(graph.nodes.size(), 4u);  // empty.rs, lib.rs, newline.rs, one.rs
  EXPECT_EQ(attribute(0, "loc"), 0);
  EXPECT_EQ(attribute(2, "loc"), 7);
  EXPECT_EQ(attribute(2, "items"), 3);
  EXPECT_EQ(attribute(3, "loc"), 1);
}

// A module file that keeps itself for tests counts as a `#[cfg(test)] mod` item.
TEST(ModuleTree, ModuleFilesWithATestOnlyInnerAttribute) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "mod helpers;\nmod checks;\nmod gated;\npub fn f() -> u32 { helpers::g() }\n");
  write_file(tree / "src/helpers.rs", "pub fn g() -> u32 { 1 }\n");
  write_file(tree / "src/checks.rs", "//! Checks.\n#![allow(unused)]\n#![cfg(test)]\nuse crate::helpers::g;\nmod deeper;\n");
  write_file(tree / "src/checks/deeper.rs", "use crate::helpers::g;\n");
  write_file(tree / "src/gated.rs", "#![cfg(feature = \"test\")]\nuse crate::helpers::g;\n");
  EXPECT_THAT(edge_lines(tree, analyse(tree, library_only(tree))),
              ElementsAre("src/gated.rs uses:2 src/helpers.rs", "src/lib.rs contains:- src/gated.rs",
                          "src/lib.rs contains:- src/helpers.rs", "src/lib.rs uses:- src/helpers.rs"));
  EXPECT_THAT(edge_lines(tree, analyse(tree, library_only(tree), false)),
              ElementsAre("src/checks.rs contains:- src/checks/deeper.rs", "src/checks.rs uses:4 src/helpers.rs",
                          "src/checks/deeper.rs uses:1 src/helpers.rs", "src/gated.rs uses:2 src/helpers.rs",
                          "src/lib.rs contains:- src/checks.rs", "src/lib.rs contains:- src/gated.rs",
                          "src/lib.rs contains:- src/helpers.rs", "src/lib.rs uses:- src/helpers.rs"));
}

TEST(ModuleTree, PathAttributesAndLookupRules) {
  ScratchDir tree;
  write_file(tree / "outside.rs", "this is not rust {");
  write_file(tree / "ws/src/lib.rs",
             "mod foo;\n"
             "#[path = \"../../outside.rs\"]\nmod escaped;\n"
             "#[path = \"../other/up.rs\"]\nmod up;\n"
             "#[path = \"gone.rs\"]\nmod gone;\n");
  write_file(tree / "ws/src/foo.rs", "mod bar;\n");
  write_file(tree / "ws/src/foo/bar/mod.rs", "");
  write_file(tree / "ws/other/up.rs", "");
  write_file(tree / "ws/src/gone/mod.rs", "");
  CargoMetadata metadata = single_package(tree, {{"pkg", {"lib"}, "ws/src/lib.rs"}});
  ModuleGraph graph;
  build_module_graph(metadata, tree.path() / "ws", true, graph);
  std::vector<std::string> paths;
  for (const auto& record : graph.records) paths.push_back(relative(tree, record.path));
  // The root, foo, the escaped and the missing module stay with lib.rs, up keeps its dots.
  EXPECT_THAT(paths, ElementsAre("ws/src/lib.rs", "ws/src/foo.rs", "ws/src/foo/bar/mod.rs", "ws/src/lib.rs",
                                 "ws/src/../other/up.rs", "ws/src/lib.rs"));
}

// rustc takes `mod x;` of a crate root from beside it, whatever the root's name; any other file
// keeps its modules in the folder named after it.
TEST(ModuleTree, CrateRootsOfAnyNameKeepTheirModulesBesideThem) {
  ScratchDir tree;
  write_file(tree / "lib/app.rs", "mod inner;\nmod nested_only;\n");
  write_file(tree / "lib/inner.rs", "mod deep;\n");
  write_file(tree / "lib/inner/deep.rs", "");
  write_file(tree / "lib/app/nested_only.rs", "");
  write_file(tree / "tools/tool.rs", "mod helper;\nfn main() {}\n");
  write_file(tree / "tools/helper/mod.rs", "");
  CargoMetadata metadata = single_package(tree, {{"pkg", {"lib"}, "lib/app.rs"}, {"tool", {"bin"}, "tools/tool.rs"}});
  ModuleGraph graph;
  build_module_graph(metadata, tree.path(), true, graph);
  std::vector<std::string> paths;
  for (const auto& record : graph.records) paths.push_back(relative(tree, record.path));
  EXPECT_THAT(paths, ElementsAre("lib/app.rs", "lib/inner.rs", "lib/inner/deep.rs", "lib/app.rs", "tools/tool.rs",
                                 "tools/helper/mod.rs"));
}

TEST(ModuleTree, BadInputEndsInAResultOrAClearError) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "mod broken;\n");
  auto chain_for = [&](const std::string& content) {
    write_file(tree / "src/broken.rs", content);
    return error_chain([&] { analyse(tree, library_only(tree)); });
  };
  const std::string broken = (tree.path() / "src/broken.rs").string();
  EXPECT_THAT(chain_for("fn main() { \xff }\n"),
              ElementsAre("processing package pkg", "reading " + broken, "stream did not contain valid UTF-8"));
  auto syntax = chain_for("fn main( {\n");
  ASSERT_EQ(syntax.size(), 3u);
  EXPECT_EQ(syntax[1], "parsing " + broken);
  EXPECT_THAT(syntax[2], HasSubstr("line 1"));

  std::filesystem::remove(tree.path() / "src/broken.rs");
  std::filesystem::create_directory(tree.path() / "src/broken.rs");
  EXPECT_THAT(error_chain([&] { analyse(tree, library_only(tree)); }),
              ElementsAre("processing package pkg", "reading " + broken, HasSubstr("os error 21")));

  std::filesystem::remove(tree.path() / "src/broken.rs");
  ASSERT_EQ(::mkfifo(broken.c_str(), 0600), 0);
  EXPECT_THAT(error_chain([&] { analyse(tree, library_only(tree)); }),
              ElementsAre("processing package pkg", "reading " + broken, "not a regular file"));

  std::filesystem::remove(tree.path() / "src/broken.rs");
  std::filesystem::create_symlink("broken.rs", tree.path() / "src/broken.rs");
  auto graph = analyse(tree, library_only(tree));
  EXPECT_EQ(graph.nodes.size(), 1u);  // a link that loops counts as a missing file
}

std::vector<std::string> node_ids(const ScratchDir& tree, const plugin_api::Graph& graph) {
  std::vector<std::string> ids;
  for (const auto& node : graph.nodes) ids.push_back(relative(tree, node.id));
  return ids;
}

// Each file below holds text that is not Rust, so reading one would end the analysis.
TEST(ModuleTree, FilesThatLeadOutOfTheTreeCountAsMissing) {
  namespace fs = std::filesystem;
  ScratchDir tree;
  for (const char* outside : {"outside/secret.rs", "outside/dir/mod.rs", "outside/deeper.rs", "outside/tool.rs"}) {
    write_file(tree / outside, "this is not rust {");
  }
  write_file(tree / "ws/src/lib.rs", "mod leak;\nmod folder;\nmod shared;\n");
  write_file(tree / "ws/src/main.rs", "fn main() { pkg::x(); }\n");
  write_file(tree / "ws/common/shared.rs", "mod deeper;\n");
  fs::create_symlink(tree.path() / "outside/secret.rs", tree.path() / "ws/src/leak.rs");
  fs::create_directory_symlink(tree.path() / "outside/dir", tree.path() / "ws/src/folder");
  fs::create_directory_symlink(tree.path() / "outside", tree.path() / "ws/src/shared");
  fs::create_symlink("../common/shared.rs", tree.path() / "ws/src/shared.rs");  // stays inside the tree
  fs::create_symlink(tree.path() / "outside/tool.rs", tree.path() / "ws/src/linked.rs");
  auto graph = analyse_root(tree.path() / "ws", single_package(tree, {{"pkg", {"lib"}, "ws/src/lib.rs"},
                                                                      {"tool", {"bin"}, "outside/tool.rs"},
                                                                      {"linked", {"bin"}, "ws/src/linked.rs"},
                                                                      {"pkg", {"bin"}, "ws/src/main.rs"}}));
  EXPECT_THAT(node_ids(tree, graph), ElementsAre("ws/src/lib.rs", "ws/src/main.rs", "ws/src/shared.rs"));
  EXPECT_THAT(edge_lines(tree, graph), ElementsAre("ws/src/lib.rs contains:- ws/src/main.rs",
                                                   "ws/src/lib.rs contains:- ws/src/shared.rs"));
}

// Files are read a generation at a time, but the failure reported is the walk's first: the
// broken grandchild of `a` comes before the broken child `b`.
TEST(ModuleTree, TheFirstFailureInWalkOrderIsReported) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "mod a;\nmod b;\n");
  write_file(tree / "src/a.rs", "mod c;\n");
  write_file(tree / "src/a/c.rs", "fn c( {\n");
  write_file(tree / "src/b.rs", "fn b( {\n");
  auto chain = error_chain([&] { analyse(tree, library_only(tree)); });
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[1], "parsing " + (tree.path() / "src/a/c.rs").string());
}

TEST(ModuleTree, ModCyclesThroughPathAttributesEnd) {
  ScratchDir tree;
  write_file(tree / "src/lib.rs", "mod a;\n");
  write_file(tree / "src/a.rs", "#[path = \"./a.rs\"]\nmod again;\n#[path = \"b.rs\"]\nmod b;\n");
  write_file(tree / "src/b.rs", "#[path = \"a.rs\"]\nmod a;\n");
  auto graph = analyse(tree, library_only(tree));
  EXPECT_EQ(graph.nodes.size(), 3u);
}

TEST(ModuleTree, DeeplyNestedModulesAreRefused) {
  ScratchDir tree;
  constexpr int depth = 100000;
  std::string source;
  for (int i = 0; i < depth; ++i) source += "mod m {";
  source += std::string(depth, '}');
  write_file(tree / "src/lib.rs", source);
  auto chain = error_chain([&] { analyse(tree, library_only(tree)); });
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_THAT(chain[2], HasSubstr("nested deeper than"));
}

TEST(AssembleFileGraph, CrateRootsAndExternalPackages) {
  ModuleGraph graph;
  auto module = [&](std::string id, std::string path, std::string parent) {
    ModuleRecord record;
    record.id = id;
    record.path = path;
    record.file = std::move(path);
    record.is_module = true;
    graph.records.push_back(record);
    graph.edges.push_back(ModuleEdge{std::move(parent), std::move(id), std::nullopt, std::nullopt, ModuleEdgeKind::Contains});
  };
  auto crate = [&](std::string id, std::string name, std::string manifest, std::optional<std::string> version,
                   std::optional<bool> external) {
    ModuleRecord record;
    record.id = std::move(id);
    record.name = std::move(name);
    record.path = std::move(manifest);
    record.version = std::move(version);
    record.external = external;
    graph.records.push_back(std::move(record));
  };
  crate("crate:p", "p", "/p/Cargo.toml", "0.1.0", std::nullopt);
  crate("crate:dep@1.0.0", "dep", "/reg/dep-1.0.0/Cargo.toml", "1.0.0", true);
  crate("crate:dep@2.0.0", "dep", "/reg/dep-2.0.0/Cargo.toml", "2.0.0", true);
  crate("crate:unused", "unused", "/reg/u/Cargo.toml", "1.0.0", true);
  crate("crate:no-targets", "no-targets", "/n/Cargo.toml", "0.1.0", std::nullopt);
  module("bin1", "/p/src/one.rs", "crate:p");
  module("bin2", "/p/src/two.rs", "crate:p");
  module("lib", "/p/src/mylib.rs", "crate:p");
  graph.edges.push_back(ModuleEdge{"bin1", "crate:dep@1.0.0", std::nullopt, 4, ModuleEdgeKind::Uses});
  graph.edges.push_back(ModuleEdge{"bin1", "crate:dep@2.0.0", std::nullopt, 9, ModuleEdgeKind::Uses});
  graph.edges.push_back(ModuleEdge{"bin2", "crate:no-targets", std::nullopt, 1, ModuleEdgeKind::Uses});
  plugin_api::Graph out = assemble_file_graph(graph);
  std::vector<std::string> edges;
  for (const auto& edge : out.edges) edges.push_back(edge.source + " " + edge.kind + " " + edge.target + " " + std::to_string(edge.line.value_or(0)));
  // mylib.rs ends in lib.rs, so it becomes the crate's root and contains both binaries.
  EXPECT_THAT(edges, ElementsAre("/p/src/mylib.rs contains /p/src/one.rs 0", "/p/src/mylib.rs contains /p/src/two.rs 0",
                                 "/p/src/one.rs uses ext:dep 4"));
  // One node for both versions of dep, described by the first; none for the unused package.
  ASSERT_EQ(out.nodes.size(), 4u);
  const plugin_api::Node& external = out.nodes.back();
  EXPECT_EQ(external.id, "ext:dep");
  EXPECT_EQ(std::get<std::string>(external.attributes.at("version")), "1.0.0");
  EXPECT_EQ(std::get<std::string>(external.attributes.at("path")), "/reg/dep-1.0.0");
  EXPECT_EQ(out.file_paths.at("/p/src/one.rs"), "/p/src/one.rs");
}

}  // namespace
}  // namespace quorvix::plugin_rust
