/*
 * Tests for relativize_path and relativize_graph, which rewrite absolute paths under the analysed
 * root to {target} and paths under a named root to {name}. The graph pass applies the same rewrite
 * to node ids, parents, path attributes and edge endpoints, and keeps node order. It rekeys
 * file_paths under the new ids while leaving the real paths as they were.
 */
#include "quorvix/graph/relativize.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph_builders.hpp"

namespace quorvix::graph {
namespace {

using ::testing::ElementsAre;
using testing::edge;
using testing::ids;
using testing::node;

struct PathCase {
  std::string path;
  std::string expected;
};

// Paths are normalised first, so doubled and trailing slashes go and the root itself becomes
// "{target}/". A root matches only at a component boundary, so /home/u/px stays as it is. Among
// named roots the longest match wins (registry over cargo), yet the analysed root beats any named
// root. Each of the two invalid UTF-8 bytes becomes the same three-byte sequence.
TEST(RelativizePath, RewritesAgainstTheAnalysedRootAndTheLongestNamedRoot) {
  const Roots roots{{"cargo", "/h/.cargo"}, {"registry", "/h/.cargo/registry/src/index"}, {"aa", "/x/11"},
                    {"bb", "/x/22"}, {"inner", "/home/u/p/vendor"}};
  const std::vector<PathCase> cases{
      {"/home/u/p/src/a.rs", "{target}/src/a.rs"},
      {"/home/u/p", "{target}/"},
      {"/home/u/p/", "{target}/"},
      {"/home/u//p//src/b.rs/", "{target}/src/b.rs"},
      {"/home/u/px/a.rs", "/home/u/px/a.rs"},
      {"/home/u/p/vendor/x.rs", "{target}/vendor/x.rs"},  // the analysed root wins over a longer root
      {"/h/.cargo/registry/src/index/widget-1.0/src/lib.rs", "{registry}/widget-1.0/src/lib.rs"},
      {"/h/.cargo/bin/tool", "{cargo}/bin/tool"},
      {"/x/11/f", "{aa}/f"},
      {"/elsewhere/f", "/elsewhere/f"},
      {"", ""},
      {"/home/u/p/bad\xff\xc3name", "{target}/bad\xEF\xBF\xBD\xEF\xBF\xBDname"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relativize_path(c.path, "/home/u/p", roots), c.expected) << c.path;
  }
}

// Roots of equal length tie-break on the name, so "a" wins even though it is listed second. A root
// that does not match is never chosen.
TEST(RelativizePath, EqualLengthRootsPreferTheFirstName) {
  EXPECT_EQ(relativize_path("/same/f", "/r", {{"b", "/same"}, {"a", "/same"}}), "{a}/f");
  EXPECT_EQ(relativize_path("/p/f", "/r", {{"b", "/p"}, {"a", "/q"}}), "{b}/f");
}

// The external node keeps its id, but its path attribute is rewritten. A path attribute that is
// empty, or equals the new id, is dropped; a non-text one is kept. An edge endpoint that names no
// node stays as it is.
TEST(RelativizeGraph, RewritesIdsParentsPathsAndEdgeEndpoints) {
  auto file = node("/r/src/a.py", "file", {{"path", std::string("/r/src/a.py")}});
  file.parent = "/r/src";
  auto dir = node("/r/src", "dir", {{"path", std::string("")}});
  auto external = node("ext:/r/lib", "external", {{"path", std::string("/a/lib/site.py")}});
  auto numeric_path = node("/r/n.py", "file", {{"path", std::int64_t{5}}});
  plugin_api::Graph graph{{file, dir, external, numeric_path},
                          {edge("/r/src/a.py", "ext:/r/lib"), edge("/r/src/a.py", "/r/missing.py")},
                          {{"/r/src/a.py", "/r/src/a.py"}, {"/r/n.py", "/r/n\xff.py"}}};
  relativize_graph(graph, "/r", {{"zz", "/a"}});

  EXPECT_THAT(ids(graph.nodes), ElementsAre("{target}/src/a.py", "{target}/src", "ext:/r/lib", "{target}/n.py"));
  EXPECT_EQ(graph.nodes[0].parent, "{target}/src");
  EXPECT_FALSE(graph.nodes[0].attributes.contains("path"));  // equal to the new id
  EXPECT_FALSE(graph.nodes[1].attributes.contains("path"));  // empty
  EXPECT_EQ(graph.nodes[2].attributes.at("path"), plugin_api::AttrValue(std::string("{zz}/lib/site.py")));
  EXPECT_EQ(graph.nodes[3].attributes.at("path"), plugin_api::AttrValue(std::int64_t{5}));
  EXPECT_EQ(graph.edges[0].source, "{target}/src/a.py");
  EXPECT_EQ(graph.edges[0].target, "ext:/r/lib");
  EXPECT_EQ(graph.edges[1].target, "/r/missing.py");  // names no node
  // The real paths stay as they were, under the new ids.
  EXPECT_EQ(graph.file_paths, (plugin_api::FilePaths{{"{target}/src/a.py", "/r/src/a.py"}, {"{target}/n.py", "/r/n\xff.py"}}));
}

TEST(RelativizeGraph, KeepsTheOrderItWasGiven) {
  plugin_api::Graph graph{{node("/a/x.py"), node("/r/b.py")}, {}};
  relativize_graph(graph, "/r", {{"zz", "/a"}});
  EXPECT_THAT(ids(graph.nodes), ElementsAre("{zz}/x.py", "{target}/b.py"));
}

TEST(RelativizeGraph, ExternalFlagAloneDoesNotProtectTheId) {
  plugin_api::Graph graph{{node("/r/v.py", "file", {{"external", true}})}, {}};
  relativize_graph(graph, "/r", {});
  EXPECT_EQ(graph.nodes[0].id, "{target}/v.py");
}

}  // namespace
}  // namespace quorvix::graph
