#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorvix/plugin_api/json_record.hpp"
#include "quorvix/plugin_api/level.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace json = quorvix::plugin_api::json;
namespace api = quorvix::plugin_api;

namespace {

std::string compact(const json::Value& value) { return json::write_compact(value); }

}  // namespace

TEST(NodeJson, FixedKeysAndAttributesSideBySideInKeyOrder) {
  api::Node node{"src/a.rs", "file", "a.rs", std::nullopt, {}};
  EXPECT_EQ(compact(api::node_to_value(node)), R"({"id":"src/a.rs","kind":"file","name":"a.rs"})");

  node.attributes = {{"Zeta", true}, {"alpha", std::int64_t{-5}}, {"fan_out_external", 2.0},
                     {"fan_out", std::string("é")}, {"fan_in", std::numeric_limits<double>::quiet_NaN()}};
  node.parent = "dir";
  EXPECT_EQ(compact(api::node_to_value(node)),
            R"({"Zeta":true,"alpha":-5,"fan_in":null,"fan_out":"é","fan_out_external":2.0,)"
            R"("id":"src/a.rs","kind":"file","name":"a.rs","parent":"dir"})");
}

TEST(NodeJson, ReadingKeepsUnknownKeysAsAttributes) {
  api::Node node = api::read_node_map(json::parse(
      R"({"id":"a","kind":"file","name":"n","parent":null,"Parent":"p","big":9223372036854775808,
          "max":9223372036854775807,"neg":-5,"two":2.0,"kilo":1e3,"flag":false})"));
  EXPECT_FALSE(node.parent);
  EXPECT_EQ(node.attributes.at("Parent"), api::AttrValue(std::string("p")));
  EXPECT_EQ(node.attributes.at("max"), api::AttrValue(std::int64_t{9223372036854775807}));
  EXPECT_EQ(node.attributes.at("big"), api::AttrValue(9223372036854775808.0));
  EXPECT_EQ(node.attributes.at("neg"), api::AttrValue(std::int64_t{-5}));
  EXPECT_EQ(node.attributes.at("two"), api::AttrValue(2.0));
  EXPECT_EQ(node.attributes.at("kilo"), api::AttrValue(1000.0));
  EXPECT_EQ(node.attributes.at("flag"), api::AttrValue(false));
  EXPECT_EQ(compact(api::node_to_value(node)),
            R"({"Parent":"p","big":9223372036854776000.0,"flag":false,"id":"a","kilo":1000.0,"kind":"file",)"
            R"("max":9223372036854775807,"name":"n","neg":-5,"two":2.0})");
}

TEST(NodeJson, AttributeNamedLikeAFixedKeyDoesNotReplaceIt) {
  api::Node node{"a", "file", "a", std::nullopt, {{"id", std::string("other")}}};
  EXPECT_EQ(compact(api::node_to_value(node)), R"({"id":"a","kind":"file","name":"a"})");
}

TEST(EdgeJson, LineWrittenOnlyWhenPresent) {
  api::Edge edge{"a", "b", "uses", std::nullopt, {}};
  EXPECT_EQ(compact(api::edge_to_value(edge)), R"({"kind":"uses","source":"a","target":"b"})");
  edge.line = 0;
  edge.attributes["visibility"] = std::string("pub");
  std::string text = compact(api::edge_to_value(edge));
  EXPECT_EQ(text, R"({"kind":"uses","line":0,"source":"a","target":"b","visibility":"pub"})");

  api::Edge back = api::read_edge_map(json::parse(text));
  EXPECT_EQ(back.line, std::optional<std::uint32_t>(0));
  EXPECT_EQ(back.attributes, edge.attributes);
  EXPECT_FALSE(api::read_edge_map(json::parse(R"({"source":"a","target":"b","kind":"k","line":null})")).line);
  EXPECT_EQ(api::read_edge_map(json::parse(R"({"source":"a","target":"b","kind":"k","line":4294967295})")).line,
            std::optional<std::uint32_t>(4294967295u));
}

TEST(ValueTypeJson, NamesAndEnumerationForm) {
  using api::ValueType;
  for (auto [type, name] : {std::pair{ValueType::Bool, "bool"}, std::pair{ValueType::Int, "int"},
                            std::pair{ValueType::Float, "float"}, std::pair{ValueType::Str, "str"}}) {
    EXPECT_EQ(api::value_type_to_value(type), json::Value(name));
    EXPECT_EQ(api::value_type_from_value(json::Value(name)), type);
  }
  EXPECT_EQ(api::value_type_from_value(json::parse(R"({"float":null})")), ValueType::Float);
}

TEST(LevelJson, AttributeSpecWritesOnlyPresentFields) {
  EXPECT_EQ(compact(api::attribute_spec_to_value(api::AttributeSpec::make(api::ValueType::Int, "Lines"))),
            R"({"label":"Lines","value_type":"int"})");
  api::AttributeSpec only_type = api::attribute_spec_from_value(json::parse(R"({"value_type":"str"})"));
  EXPECT_EQ(compact(api::attribute_spec_to_value(only_type)), R"({"value_type":"str"})");

  const std::string full =
      R"({"abbreviate":true,"calc":"sloc * (fan_in * fan_out) ** 2","description":"d","direction":"sideways",)"
      R"("formula":"sloc × (fan_in × fan_out)²","group":"g","label":"l","name":"n","short":"s",)"
      R"("thresholds":{"info":10.0,"warning":20.5},"value_type":"float"})";
  EXPECT_EQ(compact(api::attribute_spec_to_value(api::attribute_spec_from_value(json::parse(full)))), full);

  // The array form, values in declaration order, missing optional fields absent.
  api::AttributeSpec from_array =
      api::attribute_spec_from_value(json::parse(R"(["int","l",null,"s",null,null,null,null,false])"));
  EXPECT_EQ(compact(api::attribute_spec_to_value(from_array)),
            R"({"abbreviate":false,"label":"l","short":"s","value_type":"int"})");
}

TEST(LevelJson, ThresholdsAreFloats) {
  api::Thresholds thresholds = api::thresholds_from_value(json::parse(R"({"info":10,"warning":20.5})"));
  EXPECT_EQ(compact(api::thresholds_to_value(thresholds)), R"({"info":10.0,"warning":20.5})");
  EXPECT_EQ(api::thresholds_from_value(json::parse("[5,6]")).warning, 6.0);
  // An infinite limit is written as null, which reading refuses.
  thresholds.info = std::numeric_limits<double>::infinity();
  json::Value written = api::thresholds_to_value(thresholds);
  EXPECT_EQ(compact(written), R"({"info":null,"warning":20.5})");
  EXPECT_THROW(api::thresholds_from_value(written), json::ReadError);
}

TEST(LevelJson, KindSpecsGroupsAndGroupings) {
  api::EdgeKindSpec no_flow = api::edge_kind_spec_from_value(json::parse(R"({"flow":false})"));
  EXPECT_EQ(compact(api::edge_kind_spec_to_value(no_flow)), R"({"flow":false})");
  EXPECT_EQ(compact(api::edge_kind_spec_to_value(api::edge_kind_spec_from_value(json::parse(R"([true,"Uses"])")))),
            R"({"flow":true,"label":"Uses"})");

  EXPECT_EQ(compact(api::node_kind_spec_to_value(api::node_kind_spec_from_value(json::parse("{}")))), "{}");
  for (const char* empty : {"[]", "{}", R"({"label":null,"description":null,"other":1})"}) {
    EXPECT_EQ(compact(api::cycle_kind_spec_to_value(api::cycle_kind_spec_from_value(json::parse(empty)))), "{}");
    EXPECT_EQ(compact(api::attribute_group_to_value(api::attribute_group_from_value(json::parse(empty)))), "{}");
  }
  EXPECT_EQ(compact(api::grouping_to_value(api::grouping_from_value(json::parse(R"(["crate"])")))),
            R"({"key":"crate"})");
  EXPECT_EQ(compact(api::grouping_to_value(api::grouping_from_value(json::parse("[]")))), "{}");
}

TEST(LevelJson, DefaultDictionaries) {
  EXPECT_EQ(compact(json::map_to_value(api::default_node_kinds(), api::node_kind_spec_to_value)),
            R"({"external":{"external":true,"fill":"#f6e2c0","label":"Library","plural":"Libraries",)"
            R"("stroke":"#b3801f"},"file":{"fill":"#dbe9f4","label":"File","plural":"Files","stroke":"#4d6f9c"}})");
  EXPECT_EQ(compact(json::map_to_value(api::default_cycle_kinds(), api::cycle_kind_spec_to_value)),
            R"({"chain":{"description":"Three or more nodes forming a dependency cycle (A → B → C → A).",)"
            R"("label":"Chain"},"mutual":{"description":"Two nodes that directly depend on each other (A ↔ B).",)"
            R"("label":"Mutual"}})");
}

TEST(PresetJson, ConnectionsAndDocUrlLeftOutWhenEmpty) {
  const std::string minimal = R"({"id":"CPX","label":"CPX","prompt":"line one\nline two","sort_metric":"cognitive",)"
                              R"("title":"Keep it simple"})";
  for (const char* extra : {"", R"(,"connections":[])", R"(,"doc_url":null)"}) {
    std::string text = minimal.substr(0, minimal.size() - 1) + extra + "}";
    EXPECT_EQ(compact(api::preset_to_value(api::preset_from_value(json::parse(text)))), minimal) << text;
  }
  const std::string full = R"({"connections":["in","common"],"doc_url":"https://x/y.md","id":"DIP","label":"DIP",)"
                           R"("prompt":"p","sort_metric":"hk","title":"t"})";
  EXPECT_EQ(compact(api::preset_to_value(api::preset_from_value(json::parse(full)))), full);
  api::Preset from_array = api::preset_from_value(json::parse(R"(["i","l","t","p",null,"hk"])"));
  EXPECT_TRUE(from_array.connections.empty());
  EXPECT_FALSE(from_array.doc_url);
}
