#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline/assemble_level.hpp"

namespace quorvix::cli {
namespace {

using plugin_api::AttrMap;
using plugin_api::Node;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

Node node(std::string id, AttrMap attributes, std::string kind = "file") {
  return Node{std::move(id), std::move(kind), "n", std::nullopt, std::move(attributes)};
}

template <typename Map>
std::vector<std::string> keys(const Map& map) {
  std::vector<std::string> out;
  for (const auto& [key, value] : map) out.push_back(key);
  return out;
}

graph::LevelGraph assemble(std::optional<plugin_api::Level> level, std::vector<Node> nodes,
                           std::vector<plugin_api::Edge> edges = {}, std::vector<graph::CycleGroup> cycles = {},
                           std::map<std::string, plugin_api::Thresholds> thresholds = {}) {
  plugin_api::Graph graph{std::move(nodes), std::move(edges)};
  return assemble_level(std::move(level), std::move(graph), std::move(cycles), {}, thresholds);
}

TEST(AssembleLevel, WithoutAPluginLevelOnlyCataloguedAttributesOnNodesRemain) {
  auto level = assemble(std::nullopt, {node("a", {{"sloc", std::int64_t{3}}, {"hk", 2.5}, {"custom", true}}),
                                       node("ext:x", {}, "external")},
                        {{"a", "ext:x", "uses", 1, {{"weight", std::int64_t{1}}}}});
  EXPECT_THAT(keys(level.node_attributes), ElementsAre("hk", "sloc"));
  EXPECT_THAT(keys(level.attribute_groups), ElementsAre("coupling", "loc"));
  EXPECT_THAT(level.edge_kinds, IsEmpty());
  EXPECT_THAT(level.edge_attributes, IsEmpty());
  EXPECT_THAT(level.node_kinds, IsEmpty());
  EXPECT_THAT(level.cycle_kinds, IsEmpty());
  EXPECT_FALSE(level.ui.grouping);
  EXPECT_EQ(level.nodes.size(), 2u);
}

TEST(AssembleLevel, DisplayListsFollowTheAttributesOfInternalNodes) {
  struct Case {
    std::vector<Node> nodes;
    std::optional<std::string> default_sort;
    std::vector<std::string> sort_metrics;
    std::vector<std::string> columns;
  } cases[] = {
      {{node("a", {{"sloc", std::int64_t{5}}, {"hk", 4.0}})}, "hk", {"hk", "sloc"}, {"kind", "sloc", "hk"}},
      {{node("a", {{"sloc", std::int64_t{5}}}), node("e", {{"hk", 9.0}, {"external", true}}, "external")},
       "sloc", {"sloc"}, {"kind", "sloc"}},
      {{node("a", {{"cycle", std::string("mutual")}})}, "cycle", {"cycle"}, {"kind", "cycle"}},
      {{node("e", {{"hk", 9.0}, {"external", true}}, "crate")}, std::nullopt, {}, {"kind"}},
  };
  for (const auto& c : cases) {
    auto level = assemble(std::nullopt, c.nodes);
    EXPECT_EQ(level.ui.default_sort, c.default_sort);
    EXPECT_EQ(level.ui.sort_metrics, c.sort_metrics);
    EXPECT_EQ(level.ui.columns, c.columns);
  }
  // An attribute seen only on external nodes keeps its description.
  auto external_only = assemble(std::nullopt, {node("e", {{"hk", 9.0}, {"external", true}})});
  EXPECT_THAT(keys(external_only.node_attributes), ElementsAre("hk"));
  EXPECT_THAT(external_only.ui.size_metrics, IsEmpty());
  EXPECT_THAT(external_only.ui.card_metrics, IsEmpty());
  EXPECT_THAT(external_only.ui.summary_metrics, IsEmpty());
}

TEST(AssembleLevel, CataloguesReplacePluginEntriesAndThresholdsAttach) {
  plugin_api::Level plugin;
  plugin.name = "files";
  plugin.node_attributes["cyclomatic"] = plugin_api::AttributeSpec::make(plugin_api::ValueType::Str, "plugin's");
  plugin.node_attributes["crate"] = plugin_api::AttributeSpec::make(plugin_api::ValueType::Str, "Crate");
  plugin.node_attributes["unused"] = plugin_api::AttributeSpec::make(plugin_api::ValueType::Int, "Unused");
  std::map<std::string, plugin_api::Thresholds> thresholds{{"hk", {10, 20}}, {"cognitive", {1, 2}}};
  auto level = assemble(plugin, {node("a", {{"cyclomatic", std::int64_t{2}}, {"hk", 3.0}, {"crate", std::string("c")}})},
                        {}, {}, thresholds);
  EXPECT_THAT(keys(level.node_attributes), ElementsAre("crate", "cyclomatic", "hk"));
  EXPECT_NE(level.node_attributes["cyclomatic"].label, "plugin's");
  ASSERT_TRUE(level.node_attributes["hk"].thresholds);
  EXPECT_EQ(level.node_attributes["hk"].thresholds->warning, 20);
  EXPECT_FALSE(level.node_attributes["cyclomatic"].thresholds);
}

TEST(AssembleLevel, PluginDictionariesShrinkToWhatTheGraphHolds) {
  plugin_api::Level plugin;
  plugin.name = "files";
  plugin.edge_kinds["uses"].flow = true;
  plugin.edge_kinds["contains"].flow = false;
  plugin.edge_attributes["weight"].group = "own";
  plugin.edge_attributes["never"] = {};
  plugin.attribute_groups["own"] = {std::string("Own"), std::nullopt};
  plugin.node_kinds = plugin_api::default_node_kinds();
  plugin.cycle_kinds = plugin_api::default_cycle_kinds();
  std::vector<graph::CycleGroup> cycles{{"mutual", {"a", "b"}}};
  auto level = assemble(plugin, {node("a", {}), node("b", {})}, {{"a", "b", "uses", std::nullopt, {{"weight", 1.0}}}},
                        cycles);
  EXPECT_THAT(keys(level.edge_kinds), ElementsAre("uses"));
  EXPECT_THAT(keys(level.edge_attributes), ElementsAre("weight"));
  EXPECT_THAT(keys(level.attribute_groups), IsEmpty());  // named only by an edge attribute
  EXPECT_THAT(keys(level.node_kinds), ElementsAre("file"));
  EXPECT_THAT(keys(level.cycle_kinds), ElementsAre("mutual"));
  EXPECT_EQ(level.cycles.size(), 1u);
}

TEST(AssembleLevel, GroupingNeedsACarriedKeyOrAFunction) {
  auto with_grouping = [](plugin_api::Grouping grouping, AttrMap attributes) {
    plugin_api::Level plugin;
    plugin.name = "files";
    plugin.grouping = grouping;
    plugin.node_attributes["crate"] = plugin_api::AttributeSpec::make(plugin_api::ValueType::Str, "Crate");
    return assemble(plugin, {node("a", std::move(attributes))}).ui.grouping.has_value();
  };
  EXPECT_TRUE(with_grouping({std::string("crate"), std::nullopt}, {{"crate", std::string("c")}}));
  EXPECT_FALSE(with_grouping({std::string("crate"), std::string("f")}, {}));
  EXPECT_TRUE(with_grouping({std::nullopt, std::string("dirname")}, {}));
  EXPECT_FALSE(with_grouping({std::nullopt, std::nullopt}, {}));
}

TEST(AssembleLevel, InternalNodesByAttributeAndDeclaredKind) {
  plugin_api::Dictionary<plugin_api::NodeKindSpec> kinds;
  kinds["crate"].external = true;
  kinds["module"].external = false;
  EXPECT_TRUE(is_internal_node(node("a", {}, "module"), kinds));
  EXPECT_TRUE(is_internal_node(node("a", {}, "undeclared"), kinds));
  EXPECT_FALSE(is_internal_node(node("a", {}, "crate"), kinds));
  EXPECT_FALSE(is_internal_node(node("a", {{"external", true}}, "module"), kinds));
  EXPECT_FALSE(is_internal_node(node("a", {{"external", false}}, "crate"), kinds));
  EXPECT_TRUE(is_internal_node(node("a", {{"external", std::string("true")}}, "module"), kinds));
}

}  // namespace
}  // namespace quorvix::cli
