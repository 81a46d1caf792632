/*
 * Tests canonicalize_value, which puts a parsed JSON tree into a fixed order. Arrays under "nodes"
 * are stably sorted by id, with the id-less and numeric-id entries placed ahead of the string ids.
 * Arrays under "edges" are sorted by source, target and kind. Other arrays, such as cycle members
 * and timings, keep their order.
 */
#include "quorvix/graph/serialize.hpp"

#include <gtest/gtest.h>

namespace quorvix::graph {
namespace {

namespace json = plugin_api::json;

TEST(JsonCanonical, SortsNodesAndEdgesStablyAtEveryDepth) {
  json::Value value = json::parse(R"({
    "graphs": {"files": {
      "nodes": [{"id": "b", "n": 1}, {"id": "a"}, {"name": "no id"}, {"id": 5}, {"id": "b", "n": 2}],
      "edges": [{"source": "b", "target": "a", "kind": "uses"},
                {"source": "a", "target": "b", "kind": "x", "n": 1},
                {"source": "a", "target": "b", "kind": "uses"},
                {"source": "a", "target": "b", "kind": "x", "n": 2}],
      "cycles": [{"kind": "mutual", "nodes": ["b", "a"]}],
      "timings": ["b", "a"]
    }},
    "single": {"nodes": [{"id": "z"}]},
    "not_array": {"nodes": {"b": 1, "a": 2}}
  })");
  canonicalize_value(value);
  const json::Value& level = *value.as_object().find("graphs")->as_object().find("files");
  EXPECT_EQ(json::write_compact(*level.as_object().find("nodes")),
            R"([{"name":"no id"},{"id":5},{"id":"a"},{"id":"b","n":1},{"id":"b","n":2}])");
  EXPECT_EQ(json::write_compact(*level.as_object().find("edges")),
            R"([{"kind":"uses","source":"a","target":"b"},{"kind":"x","n":1,"source":"a","target":"b"},)"
            R"({"kind":"x","n":2,"source":"a","target":"b"},{"kind":"uses","source":"b","target":"a"}])");
  EXPECT_EQ(json::write_compact(*level.as_object().find("cycles")), R"([{"kind":"mutual","nodes":["b","a"]}])");
  EXPECT_EQ(json::write_compact(*level.as_object().find("timings")), R"(["b","a"])");

  // A second pass over the canonical tree must change nothing.
  json::Value again = value;
  canonicalize_value(again);
  EXPECT_EQ(again, value);
}

}  // namespace
}  // namespace quorvix::graph
