/*
 * Tests for finalize_graph, which tidies a built graph in place. It drops self loops and later
 * repeats of an edge, and removes external nodes that no edge targets. It then sorts nodes by id
 * bytes and edges by source, target and kind, keeping equal keys in their given order.
 */
#include "quorvix/graph/finalize.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph_builders.hpp"

namespace quorvix::graph {
namespace {

using ::testing::ElementsAre;
using testing::edge;
using testing::ids;
using testing::node;

// The repeat key is source, target and kind, so the line-9 uses edge goes and the line-3 one
// stays.
TEST(FinalizeGraph, KeepsFirstOfRepeatedEdgesAndDropsSelfLoops) {
  plugin_api::Graph graph{{node("a"), node("b")},
                          {edge("a", "b", "uses", 3), edge("a", "a", "contains"), edge("a", "b", "uses", 9),
                           edge("a", "b", "contains")}};
  finalize_graph(graph);
  ASSERT_EQ(graph.edges.size(), 2u);
  EXPECT_EQ(graph.edges[0].kind, "contains");
  EXPECT_EQ(graph.edges[1].kind, "uses");
  EXPECT_EQ(graph.edges[1].line, 3u);
}

// flagged counts as external by its attribute and is only a source, so it goes just like
// ext:source_only. Internal nodes stay even when no edge touches them.
TEST(FinalizeGraph, DropsExternalsThatNothingTargets) {
  plugin_api::Graph graph{
      {node("ext:kept", "external"), node("ext:source_only", "external"), node("ext:alone", "external"),
       node("flagged", "file", {{"external", true}}), node("lonely_internal"), node("a")},
      {edge("a", "ext:kept"), edge("ext:source_only", "a"), edge("flagged", "a")}};
  finalize_graph(graph);
  EXPECT_THAT(ids(graph.nodes), ElementsAre("a", "ext:kept", "lonely_internal"));
  // Edges are never dropped for a missing endpoint.
  EXPECT_EQ(graph.edges.size(), 3u);
}

// Byte order puts "A" before "a", and a prefix such as "b" before "b/x".
TEST(FinalizeGraph, SortsNodesByBytesAndEdgesByKey) {
  plugin_api::Graph graph{{node("b/x"), node("b"), node("a"), node("A")},
                          {edge("b", "a", "z"), edge("a", "b", "z"), edge("a", "b", "y"), edge("a", "A", "z")}};
  finalize_graph(graph);
  EXPECT_THAT(ids(graph.nodes), ElementsAre("A", "a", "b", "b/x"));
  std::vector<std::string> keys;
  for (const auto& e : graph.edges) keys.push_back(e.source + ">" + e.target + ":" + e.kind);
  EXPECT_THAT(keys, ElementsAre("a>A:z", "a>b:y", "a>b:z", "b>a:z"));
}

TEST(FinalizeGraph, SortIsStableForEqualIds) {
  auto first = node("same");
  first.name = "first";
  auto second = node("same");
  second.name = "second";
  plugin_api::Graph graph{{node("z"), first, second}, {}};
  finalize_graph(graph);
  EXPECT_EQ(graph.nodes[0].name, "first");
  EXPECT_EQ(graph.nodes[1].name, "second");
}

}  // namespace
}  // namespace quorvix::graph
