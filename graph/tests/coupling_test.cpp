/*
 * Tests for the coupling metrics: num_attr's conversion of doubles into attribute values,
 * annotate_hk's fan counts and Henry-Kafura score, compute_stats' level means, and the attribute
 * specs from coupling_specs. Each annotate case builds a small graph with the shared builders,
 * runs one pass over a set of flow edge kinds, and reads attributes back through attr. A missing
 * key shows as nullopt there, so an absent result can be told apart from a zero one.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph_builders.hpp"
#include "quorvix/graph/attrs.hpp"
#include "quorvix/graph/hk.hpp"
#include "quorvix/graph/stats.hpp"

namespace quorvix::graph {
namespace {

using plugin_api::AttrValue;
using testing::edge;
using testing::node;

// Short builders, so each expected value states whether an integer or a float is wanted.
AttrValue i(std::int64_t v) { return v; }
AttrValue f(double v) { return v; }

TEST(NumAttr, TruncatesNeverRounds) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, AttrValue>> cases{
      {0.0012345, f(0.00123)},  {1234.56789, f(1234.567)},   {-2.5, f(-2.5)},
      {3.0, i(3)},              {-7.0, i(-7)},               {0.999999, f(0.999)},
      {1.005, f(1.004)},        {123.4567, f(123.456)},      {9223372036854775808.0, f(9223372036854775808.0)},
      {0.1, f(0.1)},            {0.07, f(0.07)},             {12345678.9, f(12345678.9)},
      {-0.0012345, f(-0.00123)}, {0.0, i(0)},                {-0.0, i(0)},
      {inf, i(0)},              {-inf, i(0)},                {std::nan(""), i(0)},
      {1e-310, i(0)},
  };
  for (const auto& [input, expected] : cases) {
    // Streaming the input names the failing case.
    EXPECT_EQ(num_attr(input), expected) << input;
  }
}

std::optional<AttrValue> attr(const plugin_api::Node& n, const std::string& key) {
  const auto found = n.attributes.find(key);
  if (found == n.attributes.end()) return std::nullopt;
  return found->second;
}

// a reaches b over two flow kinds, so its fan_out is 1; ext:x and ext:y give it fan_out_external
// 2. Edges from external nodes, from the node flagged external, and of kind contains are not
// counted. So a gets no fan_in key at all rather than 0, and b's fan_in of 1 comes from a alone.
TEST(AnnotateHk, CountsDistinctInternalNeighbours) {
  plugin_api::Graph graph{{node("a"), node("b"), node("ext:x", "external"), node("ext:y", "external"),
                           node("flagged", "file", {{"external", true}})},
                          {edge("a", "b", "uses"), edge("a", "b", "reexports"), edge("a", "ext:x"),
                           edge("a", "ext:y"), edge("b", "ext:x"), edge("ext:x", "a"), edge("flagged", "b"),
                           edge("b", "nowhere"), edge("b", "a", "contains")}};
  annotate_hk(graph, {"uses", "reexports"});
  const auto& a = graph.nodes[0];
  const auto& b = graph.nodes[1];
  EXPECT_EQ(attr(a, "fan_out"), i(1));
  EXPECT_EQ(attr(a, "fan_in"), std::nullopt);
  EXPECT_EQ(attr(a, "fan_out_external"), i(2));
  EXPECT_EQ(attr(b, "fan_in"), i(1));
  EXPECT_EQ(attr(b, "fan_out"), i(1));  // an id that names no node counts as internal
  EXPECT_EQ(attr(b, "fan_out_external"), i(1));
  // External nodes and the flagged node gain no coupling keys; the flagged node keeps only its
  // external flag.
  for (std::size_t k = 2; k < graph.nodes.size(); ++k) EXPECT_TRUE(graph.nodes[k].attributes.size() <= 1);
}

// m has fan_in 2 and fan_out 3, so the score is size × (2 × 3)², that is size × 36. sloc 10 gives
// 360, sloc 2.5 gives integer 90, and sloc 2.2 gives float 79.2. loc is used when sloc is missing
// or not numeric, no size gives no hk, and an infinite sloc gives 0 through num_attr.
TEST(AnnotateHk, HenryKafuraScore) {
  struct HkCase {
    plugin_api::AttrMap size;
    std::optional<AttrValue> expected;
  };
  const std::vector<HkCase> cases{
      {{{"sloc", i(10)}}, i(360)},
      {{{"sloc", f(2.5)}}, i(90)},
      {{{"sloc", f(2.2)}}, f(79.2)},
      {{{"loc", i(4)}}, i(144)},
      {{{"sloc", std::string("x")}, {"loc", i(4)}}, i(144)},
      {{}, std::nullopt},
      {{{"sloc", f(std::numeric_limits<double>::infinity())}}, i(0)},
  };
  for (const auto& c : cases) {
    // Node m: fan_in 2 (from a, b), fan_out 3 (to x, y, z).
    plugin_api::Graph graph{{node("m", "file", c.size), node("a"), node("b"), node("x"), node("y"), node("z")},
                            {edge("a", "m"), edge("b", "m"), edge("m", "x"), edge("m", "y"), edge("m", "z")}};
    annotate_hk(graph, {"uses"});
    EXPECT_EQ(attr(graph.nodes[0], "fan_in"), i(2));
    EXPECT_EQ(attr(graph.nodes[0], "fan_out"), i(3));
    EXPECT_EQ(attr(graph.nodes[0], "hk"), c.expected);
  }
}

// An empty flow-kind set finds no edges, so every earlier count and score must be erased from
// internal nodes rather than left stale.
TEST(AnnotateHk, StaleValuesAreRemoved) {
  const plugin_api::AttrMap stale{{"fan_in", i(4)}, {"fan_out", i(4)}, {"fan_out_external", i(4)}, {"hk", i(9)},
                                  {"sloc", i(10)}};
  plugin_api::Graph graph{{node("a", "file", stale), node("b", "file", stale), node("e", "external", stale)},
                          {edge("a", "b")}};
  annotate_hk(graph, {});
  for (const char* key : {"fan_in", "fan_out", "fan_out_external", "hk"}) {
    EXPECT_FALSE(graph.nodes[0].attributes.contains(key)) << key;
  }
  EXPECT_EQ(graph.nodes[2].attributes, stale);  // external nodes are left alone

  annotate_hk(graph, {"uses"});
  EXPECT_EQ(attr(graph.nodes[0], "fan_out"), i(1));
  EXPECT_EQ(attr(graph.nodes[0], "hk"), std::nullopt);  // fan_in 0
  EXPECT_EQ(attr(graph.nodes[1], "fan_in"), i(1));
}

// Means cover internal nodes and positive numeric values only. cyclomatic averages 1, 2 and 2.0 to
// 1.666 after truncation, and sloc averages 2 and 4 to integer 3. mi has no positive value and so
// no entry; the external 100, the string and the NaN are skipped. exits, though positive on an
// internal node, gives no mean.
TEST(ComputeStats, MeansOfPositiveInternalValues) {
  plugin_api::Graph graph{{node("a", "file", {{"cyclomatic", i(1)}, {"sloc", i(2)}, {"mi", f(-3.0)}}),
                           node("b", "file", {{"cyclomatic", i(2)}, {"sloc", i(4)}, {"mi", i(0)}}),
                           node("c", "file", {{"cyclomatic", f(2.0)}, {"cognitive", std::string("9")}}),
                           node("d", "external", {{"cyclomatic", i(100)}, {"volume", i(7)}}),
                           node("e", "file", {{"exits", i(3)}, {"effort", f(std::nan(""))}})},
                          {}};
  const auto stats = compute_stats(graph);
  const plugin_api::AttrMap expected{{"cyclomatic", f(1.666)}, {"sloc", i(3)}};
  EXPECT_EQ(stats, expected);
}

// Keys come out in sorted order. The checks pin the hk spec and a few fields that must stay unset.
TEST(CouplingSpecs, DescribesTheCouplingAttributes) {
  const auto specs = coupling_specs();
  std::vector<std::string> keys;
  for (const auto& [key, spec] : specs.attributes) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("cycle", "fan_in", "fan_out", "fan_out_external", "hk"));
  const auto& hk = specs.attributes.at("hk");
  EXPECT_EQ(hk.value_type, plugin_api::ValueType::Float);
  EXPECT_EQ(hk.name, "Henry\xE2\x80\x93Kafura (HK)");
  EXPECT_EQ(hk.formula, "sloc \xC3\x97 (fan_in \xC3\x97 fan_out)\xC2\xB2");
  EXPECT_EQ(hk.abbreviate, true);
  EXPECT_EQ(specs.attributes.at("fan_out").direction, "higher_better");
  EXPECT_EQ(specs.attributes.at("cycle").group, std::nullopt);
  EXPECT_FALSE(specs.attributes.at("fan_out_external").name.has_value());
  EXPECT_EQ(specs.groups.at("coupling").description, "Internal coupling (Henry-Kafura)");
}

}  // namespace
}  // namespace quorvix::graph
