#include "quorvix/plugin_api/json_record.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/edge.hpp"
#include "quorvix/plugin_api/level.hpp"
#include "quorvix/plugin_api/node.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace json = quorvix::plugin_api::json;
namespace api = quorvix::plugin_api;

namespace {

using Reader = std::function<void(const json::Value&)>;

template <typename Read>
Reader discard(Read read) {
  return [read](const json::Value& value) { (void)read(value); };
}

std::string read_error(const Reader& read, std::string_view text) {
  json::Value value = json::parse(text);
  try {
    read(value);
  } catch (const json::ReadError& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

// Every read error text, with the reader and the input that produce it.
TEST(JsonRecord, ReadErrorTexts) {
  struct Case {
    Reader read;
    const char* input;
    const char* message;
  };
  const Reader u32 = discard(json::u32_from_value);
  const Reader u64 = discard(json::u64_from_value);
  const Case cases[] = {
      {discard(json::string_from_value), "true", "invalid type: boolean `true`, expected a string"},
      {discard(json::string_from_value), "null", "invalid type: null, expected a string"},
      {discard(json::bool_from_value), R"("yes")", R"(invalid type: string "yes", expected a boolean)"},
      {discard(json::bool_from_value), R"("a\"b\\c\n")", R"(invalid type: string "a\"b\\c\n", expected a boolean)"},
      {discard(json::bool_from_value), R"("\t\u0001é")", R"(invalid type: string "\t\u{1}é", expected a boolean)"},
      {u32, "-1", "invalid value: integer `-1`, expected u32"},
      {u32, "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {u32, "1.5", "invalid type: floating point `1.5`, expected u32"},
      {u32, "2.0", "invalid type: floating point `2.0`, expected u32"},
      {u32, R"("3")", R"(invalid type: string "3", expected u32)"},
      {u64, "-1", "invalid value: integer `-1`, expected u64"},
      {u64, "18446744073709551616", "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {u64, "2.0", "invalid type: floating point `2.0`, expected u64"},
      {discard(json::f64_from_value), "null", "invalid type: null, expected f64"},
      {discard(json::string_list_from_value), "null", "invalid type: null, expected a sequence"},
      {discard(json::string_list_from_value), "{}", "invalid type: map, expected a sequence"},
      {discard(json::string_list_from_value), R"(["a",1])", "invalid type: integer `1`, expected a string"},
      {discard([](const json::Value& v) { return json::map_from_value(v, json::string_from_value); }), "[]",
       "invalid type: sequence, expected a map"},
      {discard(api::read_attr_value), "null", "data did not match any variant of untagged enum AttrValue"},
      {discard(api::read_attr_value), "[]", "data did not match any variant of untagged enum AttrValue"},
      {discard(api::value_type_from_value), R"("Int")",
       "unknown variant `Int`, expected one of `bool`, `int`, `float`, `str`"},
      {discard(api::value_type_from_value), "3", "invalid type: integer `3`, expected string or map"},
      {discard(api::value_type_from_value), "{}", "invalid value: map, expected map with a single key"},
      {discard(api::value_type_from_value), R"({"int":null,"str":null})",
       "invalid value: map, expected map with a single key"},
      {discard(api::value_type_from_value), R"({"int":1})", "invalid type: integer `1`, expected unit"},
      {discard(api::value_type_from_value), R"({"Int":null})",
       "unknown variant `Int`, expected one of `bool`, `int`, `float`, `str`"},
      {discard(api::read_node_map), "[]", "invalid type: sequence, expected struct Node"},
      {discard(api::read_node_map), R"("a")", R"(invalid type: string "a", expected struct Node)"},
      {discard(api::read_node_map), R"({"kind":"file"})", "missing field `id`"},
      {discard(api::read_node_map), R"({"id":"a","name":"a"})", "missing field `kind`"},
      // A missing fixed key is reported before a bad attribute; a bad fixed key before both.
      {discard(api::read_node_map), R"({"id":"a","kind":"file","x":null})", "missing field `name`"},
      {discard(api::read_node_map), R"({"id":"a","kind":"file","name":"a","x":{}})",
       "data did not match any variant of untagged enum AttrValue"},
      {discard(api::read_node_map), R"({"id":5,"x":null})", "invalid type: integer `5`, expected a string"},
      {discard(api::read_edge_map), "[]", "invalid type: sequence, expected struct Edge"},
      {discard(api::read_edge_map), R"({"kind":"uses","target":"b"})", "missing field `source`"},
      {discard(api::read_edge_map), R"({"source":"a","target":"b","kind":"uses","line":-1})",
       "invalid value: integer `-1`, expected u32"},
      {discard(api::read_edge_map), R"({"source":"a","target":"b","kind":"uses","line":2.0})",
       "invalid type: floating point `2.0`, expected u32"},
      {discard(api::thresholds_from_value), "{}", "missing field `info`"},
      {discard(api::thresholds_from_value), R"({"info":1})", "missing field `warning`"},
      {discard(api::thresholds_from_value), R"({"info":null,"warning":1})", "invalid type: null, expected f64"},
      {discard(api::thresholds_from_value), "[]", "invalid length 0, expected struct Thresholds with 2 elements"},
      {discard(api::thresholds_from_value), "[1]", "invalid length 1, expected struct Thresholds with 2 elements"},
      {discard(api::thresholds_from_value), "[1,2,3]", "invalid length 3, expected fewer elements in array"},
      {discard(api::thresholds_from_value), "true", "invalid type: boolean `true`, expected struct Thresholds"},
      {discard(api::attribute_spec_from_value), "{}", "missing field `value_type`"},
      {discard(api::attribute_spec_from_value), "[]",
       "invalid length 0, expected struct AttributeSpec with 11 elements"},
      {discard(api::attribute_spec_from_value), R"({"value_type":"int","abbreviate":"yes"})",
       R"(invalid type: string "yes", expected a boolean)"},
      {discard(api::edge_kind_spec_from_value), "{}", "missing field `flow`"},
      {discard(api::edge_kind_spec_from_value), "[]",
       "invalid length 0, expected struct EdgeKindSpec with 3 elements"},
      {discard(api::node_kind_spec_from_value), "[null,null,null,null,null,null]", "invalid length 6, expected fewer elements in array"},
      {discard(api::node_kind_spec_from_value), "1", "invalid type: integer `1`, expected struct NodeKindSpec"},
      {discard(api::cycle_kind_spec_from_value), "null", "invalid type: null, expected struct CycleKindSpec"},
      {discard(api::attribute_group_from_value), "1.5", "invalid type: floating point `1.5`, expected struct AttributeGroup"},
      {discard(api::grouping_from_value), R"({"key":1})", "invalid type: integer `1`, expected a string"},
      {discard(api::preset_from_value), R"({"label":"l"})", "missing field `id`"},
      {discard(api::preset_from_value), R"(["i","l","t"])", "invalid length 3, expected struct Preset with 7 elements"},
      {discard(api::preset_from_value), R"(["i","l","t","p",null])",
       "invalid length 5, expected struct Preset with 7 elements"},
      // A left-out list reads as empty, but a null one is refused, by key and by position.
      {discard(api::preset_from_value), R"({"connections":null})", "invalid type: null, expected a sequence"},
      {discard(api::preset_from_value), R"(["i","l","t","p",null,"hk",null])", "invalid type: null, expected a sequence"},
      // Members are read in key order before missing fields are looked for.
      {discard(api::preset_from_value), R"({"connections":[1]})", "invalid type: integer `1`, expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.read, c.input), c.message) << c.input;
}

TEST(JsonRecord, IntegerRangesAtTheirLimits) {
  EXPECT_EQ(json::u32_from_value(json::parse("4294967295")), 4294967295u);
  EXPECT_EQ(json::u64_from_value(json::parse("18446744073709551615")), 18446744073709551615u);
  EXPECT_EQ(json::f64_from_value(json::parse("5")), 5.0);
  EXPECT_EQ(json::f64_from_value(json::parse("-5")), -5.0);
}

TEST(JsonRecord, FromTextRejectsRepeatedKeysAndNamesPositions) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"id":"a","kind":"f","name":"n","id":"b"})", "duplicate field `id` at line 1 column 33"},
      {"{\"versions\": {\"a\": \"1\",\n  \"a\": \"2\"}}", "duplicate field `a` at line 2 column 3"},
      {"{\n  \"id\": \"a\",\n  \"kind\": 5,\n  \"name\": \"n\"\n}", "invalid type: integer `5`, expected a string at line 3 column 11"},
      {"{\n  \"id\": \"a\"\n}", "missing field `kind` at line 1 column 1"},
      // Members are read in key order ("b" before "zz"), and the failing value is found where it
      // stands in the text.
      {R"({"zz":{"a":[1,2]},"name":"n","kind":"k","id":"i","b":[{}]})",
       "data did not match any variant of untagged enum AttrValue at line 1 column 54"},
      {R"({"zz":[{"y":1,"x":[true]}],"name":"n","kind":"k","id":"i"})",
       "data did not match any variant of untagged enum AttrValue at line 1 column 7"},
      {R"([1])", "invalid type: sequence, expected struct Node at line 1 column 1"},
      {R"({"id":"a","kind":"f","name":"n"} x)", "trailing characters at line 1 column 34"},
      {R"({"id":"a","kind":"f","name":"n")", "EOF while parsing an object at line 1 column 31"},
  };
  for (const Case& c : cases) {
    try {
      json::read_from_text(c.text, api::read_node_map);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const api::Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.text;
    }
  }
  api::Node node = json::read_from_text(R"( {"name":"n","kind":"f","id":"a","loc":3} )", api::read_node_map);
  EXPECT_EQ(node.id, "a");
  EXPECT_EQ(node.attributes.at("loc"), api::AttrValue(std::int64_t{3}));
}
