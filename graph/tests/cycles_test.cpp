/*
 * Tests for annotate_cycles, which finds cycles among nodes over edges of the given flow kinds. It
 * returns them as groups with a kind and ordered member ids, and writes that kind into each
 * member's cycle attribute. The cases fix component and member order, the mutual and chain kinds,
 * and how stale attributes are cleared. They also cover unknown endpoints, duplicate ids,
 * differing crates, and finding a very long cycle without deep recursion.
 */
#include "quorvix/graph/cycles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph_builders.hpp"

namespace quorvix::graph {
namespace {

using ::testing::ElementsAre;
using testing::edge;
using testing::node;

const FlowKinds kUses{"uses"};

// Gives "-" for a node without the attribute. std::get throws if a cycle value is not a string, so
// a stale non-text value left in place would fail the check.
std::vector<std::string> cycle_attrs(const plugin_api::Graph& graph) {
  std::vector<std::string> out;
  for (const auto& n : graph.nodes) {
    const auto found = n.attributes.find("cycle");
    out.push_back(found == n.attributes.end() ? "-" : std::get<std::string>(found->second));
  }
  return out;
}

TEST(AnnotateCycles, EmptyGraphGivesNothing) {
  plugin_api::Graph graph;
  EXPECT_TRUE(annotate_cycles(graph, kUses).empty());
}

// Component order, member order and kind for small graphs, with the node and edge order given.
struct OrderCase {
  std::string name;
  std::vector<std::string> nodes;
  std::vector<std::pair<std::string, std::string>> edges;
  std::vector<std::vector<std::string>> expected;  // first element of each: the kind
};

// Two members make a mutual group, more make a chain. The triangle lists a, c, b, and the first
// member follows node order, as the reversed pair shows. A self loop, or a loop through an id that
// names no node, gives nothing. The d–e pair is reported before the a, b, c chain, and the figure
// eight's two loops sharing a form one chain of four.
TEST(AnnotateCycles, ComponentAndMemberOrder) {
  const std::vector<OrderCase> cases{
      {"triangle", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}, {{"chain", "a", "c", "b"}}},
      {"pair", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {{"mutual", "a", "b"}}},
      {"pair reversed", {"b", "a"}, {{"a", "b"}, {"b", "a"}}, {{"mutual", "b", "a"}}},
      {"self loop", {"a"}, {{"a", "a"}}, {}},
      {"dangling endpoint", {"a", "b"}, {{"a", "b"}, {"b", "zzz"}, {"zzz", "a"}}, {}},
      {"two components",
       {"a", "b", "c", "d", "e"},
       {{"d", "e"}, {"e", "d"}, {"a", "b"}, {"b", "c"}, {"c", "b"}, {"c", "a"}},
       {{"mutual", "d", "e"}, {"chain", "a", "c", "b"}}},
      {"figure eight",
       {"a", "b", "c", "d"},
       {{"a", "b"}, {"b", "a"}, {"a", "c"}, {"c", "d"}, {"d", "a"}},
       {{"chain", "a", "d", "c", "b"}}},
  };
  for (const auto& c : cases) {
    plugin_api::Graph graph;
    for (const auto& id : c.nodes) graph.nodes.push_back(node(id));
    for (const auto& [s, t] : c.edges) graph.edges.push_back(edge(s, t));
    std::vector<std::vector<std::string>> got;
    for (const auto& group : annotate_cycles(graph, kUses)) {
      got.push_back({group.kind});
      got.back().insert(got.back().end(), group.nodes.begin(), group.nodes.end());
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// d's integer cycle value is removed even though d is in no cycle.
TEST(AnnotateCycles, WritesAndClearsTheCycleAttribute) {
  plugin_api::Graph graph{{node("a"), node("b"), node("c"), node("d", "file", {{"cycle", std::int64_t{1}}})},
                          {edge("a", "b"), edge("b", "c"), edge("c", "a")}};
  annotate_cycles(graph, kUses);
  EXPECT_THAT(cycle_attrs(graph), ElementsAre("chain", "chain", "chain", "-"));

  // No flow kinds: nothing is a cycle any more, and the old attributes go.
  EXPECT_TRUE(annotate_cycles(graph, {}).empty());
  EXPECT_THAT(cycle_attrs(graph), ElementsAre("-", "-", "-", "-"));
}

// With only uses, b→a over contains does not close the loop. With all three kinds, the two
// parallel a→b edges still give a single mutual pair.
TEST(AnnotateCycles, OnlyFlowKindsCountAndParallelEdgesAreFine) {
  plugin_api::Graph graph{{node("a"), node("b")},
                          {edge("a", "b", "uses"), edge("a", "b", "reexports"), edge("b", "a", "contains")}};
  EXPECT_TRUE(annotate_cycles(graph, kUses).empty());
  const auto groups = annotate_cycles(graph, {"uses", "contains", "reexports"});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].kind, "mutual");
}

// The group names a once, and only the second node with that id is marked.
TEST(AnnotateCycles, DuplicateIdsAttachEdgesToTheLaterNode) {
  plugin_api::Graph graph{{node("a", "first"), node("a", "second"), node("b")}, {edge("a", "b"), edge("b", "a")}};
  const auto groups = annotate_cycles(graph, kUses);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_THAT(groups[0].nodes, ElementsAre("a", "b"));
  EXPECT_THAT(cycle_attrs(graph), ElementsAre("-", "mutual", "mutual"));
}

// The crate comes from the crate attribute when that is text, else from the id before its last
// /src/. A pair in two different crates is not reported. An id without /src/ has no crate and
// blocks nothing. A non-text attribute falls back to the id.
TEST(AnnotateCycles, CrateFilter) {
  struct CrateCase {
    std::string name;
    plugin_api::Node first;
    plugin_api::Node second;
    bool reported;
  };
  const std::vector<CrateCase> cases{
      {"different crates by id", node("{target}/crates/x/src/a.rs"), node("{target}/crates/y/src/b.rs"), false},
      {"same crate by id", node("{target}/src/a.rs"), node("{target}/src/b.rs"), true},
      {"one without crate", node("{target}/src/a.rs"), node("{target}/lib/b.rs"), true},
      {"last /src/ counts", node("pkg/src/tool/src/main.rs"), node("pkg/src/x.rs"), false},
      {"empty crate is a crate", node("/src/a.rs"), node("/src/b.rs"), true},
      {"attribute wins over id", node("x/src/a.rs", "file", {{"crate", std::string("k")}}),
       node("y/src/b.rs", "file", {{"crate", std::string("k")}}), true},
      {"attribute differs", node("x/src/a.rs", "file", {{"crate", std::string("k")}}),
       node("x/src/b.rs", "file", {{"crate", std::string("j")}}), false},
      {"non-text attribute is passed over", node("x/src/a.rs", "file", {{"crate", std::int64_t{1}}}),
       node("y/src/b.rs", "file", {{"crate", std::int64_t{1}}}), false},
  };
  for (const auto& c : cases) {
    plugin_api::Graph graph{{c.first, c.second},
                            {edge(c.first.id, c.second.id), edge(c.second.id, c.first.id)}};
    const auto groups = annotate_cycles(graph, kUses);
    EXPECT_EQ(groups.size(), c.reported ? 1u : 0u) << c.name;
    EXPECT_EQ(graph.nodes[0].attributes.contains("cycle"), c.reported) << c.name;
  }
}

// A 100000-node ring must come back as one group holding every node. A search that recursed once
// per node could exhaust the stack at this length.
TEST(AnnotateCycles, LongChainDoesNotRecurse) {
  constexpr int kLength = 100000;
  plugin_api::Graph graph;
  for (int i = 0; i < kLength; ++i) graph.nodes.push_back(node(std::to_string(i)));
  for (int i = 0; i < kLength; ++i) graph.edges.push_back(edge(std::to_string(i), std::to_string((i + 1) % kLength)));
  const auto groups = annotate_cycles(graph, kUses);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].nodes.size(), static_cast<std::size_t>(kLength));
}

}  // namespace
}  // namespace quorvix::graph
