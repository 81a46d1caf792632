/*
 * Tests the snapshot's JSON form. snapshot_to_json_text writes it indented or compact,
 * snapshot_from_value reads it back from a parsed value, and json::read_from_text reads it
 * straight from text. Written text must round-trip byte for byte, equal the canonicalised value
 * tree written at once, and keep stable node and edge order. The reader accepts objects or
 * positional arrays, treats null optional fields as absent, and keeps unknown node and edge keys
 * as attributes. Bad input fails with the exact messages pinned here.
 */
#include <initializer_list>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "quorvix/graph/serialize.hpp"
#include "quorvix/graph/snapshot.hpp"
#include "quorvix/plugin_api/json_record.hpp"
#include "snapshot_fixture.hpp"

namespace quorvix::graph {
namespace {

namespace json = plugin_api::json;

// Goes through a parsed value, where a repeated key keeps its last value; read_from_text instead
// rejects the repeat.
Snapshot read_text(std::string_view text) { return snapshot_from_value(json::parse(text)); }

// Write, read and write again must give the same bytes in each layout and through either reading
// path. Reading indented text and writing it compact must match writing compact directly.
TEST(SnapshotJson, CompleteSnapshotRoundTripsByteForByte) {
  const Snapshot snapshot = testing::complete_snapshot();
  for (const JsonLayout layout : {JsonLayout::indented, JsonLayout::compact}) {
    const std::string written = snapshot_to_json_text(snapshot, layout);
    EXPECT_EQ(snapshot_to_json_text(read_text(written), layout), written);
    // The page reader reads straight from text, with the same result.
    EXPECT_EQ(snapshot_to_json_text(json::read_from_text(written, snapshot_from_value), layout), written);
  }
  EXPECT_EQ(snapshot_to_json_text(read_text(snapshot_to_json_text(snapshot, JsonLayout::indented)), JsonLayout::compact),
            snapshot_to_json_text(snapshot, JsonLayout::compact));
}

// The two layouts differ only in whitespace outside strings, so compacting the indented text gives
// the compact one; whitespace, quotes and backslashes inside strings stay.
TEST(SnapshotJson, CompactingTheIndentedTextGivesTheCompactText) {
  Snapshot snapshot = testing::complete_snapshot();
  // The command has doubled spaces, an escaped quote, a tab, a newline and a trailing backslash.
  // The added node's name and note put a backslash, a quote and ": " inside strings, where
  // compacting must not touch them.
  snapshot.command = "quorvix report \"a  b\\\" \t\n x\\";
  snapshot.graphs.at("files").nodes.push_back({"{target}/d e.py", "file", " \\\"", std::nullopt, {{"note", std::string("x : y")}}});
  // The trailing newline checks that whitespace after the last value is removed too.
  std::string text = snapshot_to_json_text(snapshot, JsonLayout::indented) + "\n";
  compact_json_text(text);
  EXPECT_EQ(text, snapshot_to_json_text(snapshot, JsonLayout::compact));
}

// The text is written piece by piece; it must equal the whole snapshot's value tree brought into
// canonical order and written at once, whatever the order nodes and edges come in.
TEST(SnapshotJson, TextIsTheCanonicalValueTreeWritten) {
  Snapshot snapshot = testing::complete_snapshot();
  LevelGraph& files = snapshot.graphs.at("files");
  // Equal sort keys must keep their order.
  files.nodes.insert(files.nodes.begin(), {"{target}/a.py", "file", "first twin", std::nullopt, {}});
  files.nodes.push_back({"{target}/a.py", "file", "second twin", std::nullopt, {}});
  files.edges.push_back({"{target}/a.py", "ext:requests", "uses", 99u, {}});
  // An attribute named like a fixed field gives way to the field, wherever it sorts among them.
  files.nodes.push_back({"{target}/c.py", "file", "c.py", "{target}",
                         {{"id", std::string("not the id")}, {"name", 1.5}, {"parent", false}, {"zz", std::int64_t{2}}}});
  files.edges.push_back({"{target}/c.py", "{target}/a.py", "uses", std::nullopt,
                         {{"a", true}, {"kind", std::string("x")}, {"line", std::int64_t{5}}, {"target", 0.25}}});
  // Enough nodes and edges, out of order, for the arrays to be written in several parts.
  for (std::uint32_t i = 0; i < 5000; ++i) {
    // 7919 shares no factor with 5000, so i from 0 to 4999 yields each id from 0 to 4999 exactly
    // once, in scrambled order.
    const std::string id = "{target}/many/" + std::to_string((i * 7919) % 5000) + ".py";
    files.nodes.push_back({id, "file", "m.py", std::nullopt, {{"loc", std::int64_t{i}}}});
    files.edges.push_back({id, "{target}/a.py", "uses", i, {}});
  }
  for (const JsonLayout layout : {JsonLayout::indented, JsonLayout::compact}) {
    // The expected text is the whole tree, built at once and put in canonical order.
    json::Value tree = snapshot_to_value(snapshot);
    canonicalize_value(tree);
    EXPECT_EQ(snapshot_to_json_text(snapshot, layout),
              layout == JsonLayout::indented ? json::write_indented(tree) : json::write_compact(tree));
  }
}

// Edges from the graph passes come grouped by source; the groups' own order must still be fixed,
// with equal keys kept in their order.
TEST(SnapshotJson, EdgesInSourceOrderAreSortedWithinEachSource) {
  Snapshot snapshot = testing::complete_snapshot();
  // Sorting by source, target and kind gives a→b (2), a→c contains (4), a→c uses (1, 3), b→a (5),
  // c→a (7, 8), then c→b (6).
  snapshot.graphs.at("files").edges = {
      {"a", "c", "uses", 1u, {}},       {"a", "b", "uses", 2u, {}}, {"a", "c", "uses", 3u, {}},
      {"a", "c", "contains", 4u, {}},   {"b", "a", "uses", 5u, {}}, {"c", "b", "uses", 6u, {}},
      {"c", "a", "uses", 7u, {}},       {"c", "a", "uses", 8u, {}},
  };
  const Snapshot read = read_text(snapshot_to_json_text(snapshot, JsonLayout::compact));
  std::vector<std::uint32_t> lines;
  for (const auto& edge : read.graphs.at("files").edges) lines.push_back(*edge.line);
  EXPECT_EQ(lines, (std::vector<std::uint32_t>{2, 4, 1, 3, 5, 7, 8, 6}));
}

// Node ids come in a few sorted runs; equal ids keep their order across runs.
TEST(SnapshotJson, NodesFromSeveralRunsAreWrittenInStableIdOrder) {
  Snapshot snapshot = testing::complete_snapshot();
  // The ids arrive in runs b,d; a,b,c; a,b. Stable order gives a1 a2, then b1 b2 b3, then c and d.
  snapshot.graphs.at("files").nodes = {
      {"b", "file", "b1", std::nullopt, {}}, {"d", "file", "d", std::nullopt, {}},
      {"a", "file", "a1", std::nullopt, {}}, {"b", "file", "b2", std::nullopt, {}},
      {"c", "file", "c", std::nullopt, {}},  {"a", "file", "a2", std::nullopt, {}},
      {"b", "file", "b3", std::nullopt, {}},
  };
  const Snapshot read = read_text(snapshot_to_json_text(snapshot, JsonLayout::compact));
  std::vector<std::string> names;
  for (const auto& node : read.graphs.at("files").nodes) names.push_back(node.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "b1", "b2", "b3", "c", "d"}));
}

TEST(SnapshotJson, CompleteSnapshotKeepsEveryValue) {
  const Snapshot original = testing::complete_snapshot();
  const Snapshot read = read_text(snapshot_to_json_text(original, JsonLayout::compact));
  EXPECT_EQ(read.generated_at, original.generated_at);
  EXPECT_EQ(read.git->origin, original.git->origin);
  EXPECT_EQ(read.timings[1].detail, "");
  EXPECT_EQ(read.presets[0].prompt, original.presets[0].prompt);
  EXPECT_EQ(read.presets[1].doc_url, std::nullopt);
  const LevelGraph& files = read.graphs.at("files");
  // Nodes come back sorted by id; the members of a cycle keep their order.
  EXPECT_EQ(files.nodes[0].id, "ext:requests");
  EXPECT_EQ(files.nodes[1].attributes, original.graphs.at("files").nodes[1].attributes);
  EXPECT_EQ(files.cycles[0].nodes, original.graphs.at("files").cycles[0].nodes);
  EXPECT_EQ(files.edges[2].line, 7u);
  EXPECT_EQ(files.stats, original.graphs.at("files").stats);
  // function is the second Grouping field, set to "dir" in the fixture.
  EXPECT_EQ(files.ui.grouping->function, "dir");
  EXPECT_EQ(read.graphs.at("modules").ui.default_sort, std::nullopt);
}

TEST(SnapshotJson, EmptyOptionalPartsAreLeftOut) {
  // Only the required parts are given; make fills in schema_version "2".
  Snapshot snapshot = Snapshot::make("quorvix check", "/w", "/w", "rust", std::nullopt, {}, {}, std::nullopt, {},
                                     {}, {});
  EXPECT_EQ(snapshot.schema_version, "2");
  // Fixing the time keeps the expected text constant; zero seconds print as the epoch.
  snapshot.generated_at = {0, 0};
  const std::string written = snapshot_to_json_text(snapshot, JsonLayout::indented);
  // Members come out in key order. config_file, git, roots, timings and presets are absent or
  // empty here, so they are left out, while the empty graphs and versions maps are still written.
  EXPECT_EQ(written,
            "{\n"
            "  \"command\": \"quorvix check\",\n"
            "  \"generated_at\": \"1970-01-01T00:00:00Z\",\n"
            "  \"graphs\": {},\n"
            "  \"plugin\": \"rust\",\n"
            "  \"schema_version\": \"2\",\n"
            "  \"target\": \"/w\",\n"
            "  \"versions\": {},\n"
            "  \"workspace\": \"/w\"\n"
            "}");
  EXPECT_EQ(snapshot_to_json_text(read_text(written), JsonLayout::indented), written);

  // An empty detail is left out of a stage entry.
  const auto stage = stage_time_to_value(StageTime{"complexity", 5, ""});
  EXPECT_EQ(json::write_compact(stage), R"({"ms":5,"stage":"complexity"})");
}

// A non-finite float has no JSON form: it is written as null in both layouts, and null reads back
// as no float at all, so such a snapshot is refused on reading rather than changed.
TEST(SnapshotJson, NonFiniteFloatIsWrittenAsNullAndRefusedOnReading) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Puts x into one float slot of the files level.
    void (*spoil)(LevelGraph&, double);
    const char* key;
    const char* error;
  };
  // Attribute and statistic slots fail as an untagged AttrValue; the threshold fails as a plain
  // f64.
  const Case cases[] = {
      {"attribute", [](LevelGraph& level, double x) { level.nodes[0].attributes["score"] = x; }, "score",
       "data did not match any variant of untagged enum AttrValue"},
      {"statistic", [](LevelGraph& level, double x) { level.stats["mi"] = x; }, "mi",
       "data did not match any variant of untagged enum AttrValue"},
      {"threshold", [](LevelGraph& level, double x) { level.node_attributes.at("sloc").thresholds->info = x; },
       "info", "invalid type: null, expected f64"},
  };
  for (const Case& c : cases) {
    for (const double x : {nan, inf, -inf}) {
      Snapshot snapshot = testing::complete_snapshot();
      c.spoil(snapshot.graphs.at("files"), x);
      for (const JsonLayout layout : {JsonLayout::indented, JsonLayout::compact}) {
        const std::string written = snapshot_to_json_text(snapshot, layout);
        // The null member as each layout writes it, with a space after the colon only when
        // indented.
        const std::string null_member =
            "\"" + std::string(c.key) + (layout == JsonLayout::indented ? "\": null" : "\":null");
        EXPECT_NE(written.find(null_member), std::string::npos) << c.name;
        try {
          read_text(written);
          ADD_FAILURE() << "read a null " << c.name;
        } catch (const plugin_api::Error& error) {
          EXPECT_STREQ(error.what(), c.error) << c.name;
        }
      }
    }
  }
}

TEST(SnapshotJson, NullsForOptionalFieldsAndUnknownKeys) {
  // Nulls for config_file, git, parent, line, default_sort and grouping read as absent. Unknown
  // keys are dropped at the top level and in cycles, timings and ui; keys are case-sensitive, so
  // "Columns" is unknown. On nodes and edges, unknown keys are kept as attributes.
  const Snapshot snapshot = read_text(R"({
    "schema_version": "2", "generated_at": "2024-01-02T03:04:05Z", "command": "c", "workspace": "w",
    "target": "t", "plugin": "p", "versions": {}, "config_file": null, "git": null, "extra": [1, {"x": null}],
    "graphs": {"files": {
      "edge_kinds": {}, "node_attributes": {}, "edge_attributes": {}, "attribute_groups": {}, "node_kinds": {},
      "cycle_kinds": {}, "cycles": [{"kind": "mutual", "nodes": ["b", "a"], "note": 1}], "stats": {},
      "nodes": [{"id": "a", "kind": "file", "name": "a", "parent": null, "owner": "me", "score": 2.0}],
      "edges": [{"source": "a", "target": "b", "kind": "uses", "line": null, "why": "x"}],
      "ui": {"default_sort": null, "sort_metrics": [], "size_metrics": [], "card_metrics": [], "columns": [],
             "summary_metrics": [], "grouping": null, "Columns": 5}}},
    "timings": [{"stage": "s", "ms": 1, "comment": "ignored"}]
  })");
  EXPECT_FALSE(snapshot.config_file.has_value());
  EXPECT_FALSE(snapshot.git.has_value());
  EXPECT_TRUE(snapshot.roots.empty());
  const LevelGraph& level = snapshot.graphs.at("files");
  EXPECT_EQ(level.nodes[0].attributes.at("owner"), plugin_api::AttrValue(std::string("me")));
  EXPECT_EQ(level.nodes[0].attributes.at("score"), plugin_api::AttrValue(2.0));
  EXPECT_EQ(level.edges[0].attributes.at("why"), plugin_api::AttrValue(std::string("x")));
  EXPECT_EQ(level.cycles[0].nodes, (std::vector<std::string>{"b", "a"}));

  // Writing the read snapshot leaves out every null and every dropped key.
  const std::string written = snapshot_to_json_text(snapshot, JsonLayout::compact);
  for (const char* left_out : {"config_file", "\"git\"", "extra", "note", "comment", "Columns", "default_sort",
                               "grouping", "parent", "line"}) {
    EXPECT_EQ(written.find(left_out), std::string::npos) << left_out;
  }
}

TEST(SnapshotJson, ArraysInDeclarationOrder) {
  // A level as a positional array: six maps, then nodes, edges, cycles and stats, then a ui array.
  // The ui array starts with the default sort and leaves grouping off.
  const std::string level = R"([{}, {}, {}, {}, {}, {}, [], [], [["chain", ["x", "y", "z"]]], {"hk": 2},
                                 [null, ["hk"], [], [], [], []]])";
  // The snapshot array stops after graphs, so presets default to empty. git leaves off its fourth
  // entry, and the timing leaves off its third.
  const Snapshot from_arrays = read_text(R"(["2", "2024-01-02T03:04:05Z", "c", "w", "t", "p", null, {},
      {"r": "/r"}, ["main", "abc", 0], [["s", 1]], {"files": )" + level + "}]");
  const Snapshot from_objects = read_text(R"({"schema_version": "2", "generated_at": "2024-01-02T03:04:05Z",
      "command": "c", "workspace": "w", "target": "t", "plugin": "p", "versions": {}, "roots": {"r": "/r"},
      "git": {"branch": "main", "commit": "abc", "dirty_files": 0}, "timings": [{"stage": "s", "ms": 1}],
      "graphs": {"files": {"edge_kinds": {}, "node_attributes": {}, "edge_attributes": {}, "attribute_groups": {},
        "node_kinds": {}, "cycle_kinds": {}, "nodes": [], "edges": [], "cycles": [{"kind": "chain",
        "nodes": ["x", "y", "z"]}], "stats": {"hk": 2}, "ui": {"sort_metrics": ["hk"], "size_metrics": [],
        "card_metrics": [], "columns": [], "summary_metrics": []}}}})");
  EXPECT_EQ(snapshot_to_json_text(from_arrays, JsonLayout::compact),
            snapshot_to_json_text(from_objects, JsonLayout::compact));
  EXPECT_TRUE(from_arrays.presets.empty());
}

// The base snapshot with top-level members replaced (an empty text removes the member).
std::string edited(std::string_view base, std::initializer_list<std::pair<std::string, std::string>> changes) {
  // Parses the base, applies each change to its top-level object, and writes the result back
  // compact.
  json::Value value = json::parse(base);
  for (const auto& [key, text] : changes) {
    if (text.empty()) {
      value.as_object().erase(key);
    } else {
      value.as_object().set(key, json::parse(text));
    }
  }
  return json::write_compact(value);
}

// A small snapshot that reads once git is added, as the final checks show.
constexpr std::string_view kBase =
    R"({"schema_version": "2", "generated_at": "2024-01-02T03:04:05Z", "command": "c", "workspace": "w",
        "target": "t", "plugin": "p", "versions": {}, "graphs": {}})";
// The five ui lists that must be present, as the missing-field cases show.
constexpr std::string_view kUi =
    R"({"sort_metrics": [], "size_metrics": [], "card_metrics": [], "columns": [], "summary_metrics": []})";

// The placeholder ui is replaced by kUi first. The changes then apply to the level, which is
// placed under graphs.files of kBase.
std::string level_with(std::initializer_list<std::pair<std::string, std::string>> changes) {
  const std::string level = edited(R"({"edge_kinds": {}, "node_attributes": {}, "edge_attributes": {},
      "attribute_groups": {}, "node_kinds": {}, "cycle_kinds": {}, "nodes": [], "edges": [], "cycles": [],
      "stats": {}, "ui": {}})", {{"ui", std::string(kUi)}});
  return edited(kBase, {{"graphs", R"({"files": )" + edited(level, changes) + "}"}});
}

// Returns the reader's message, or "(read)" when the text is accepted.
std::string error_of(const std::string& text) {
  try {
    read_text(text);
  } catch (const plugin_api::Error& error) {
    return error.what();
  }
  return "(read)";
}

TEST(SnapshotJson, ReaderErrors) {
  const std::string git = R"({"branch": "main", "commit": "abc", "dirty_files": 0})";
  // When several fields are missing, the first in declaration order is named, so command comes
  // before graphs. Null is refused for roots, timings, presets and a timing's detail, though each
  // may be left out. 4294967296 is one past the u32 range. 18446744073709551616 is one past u64
  // and parses as a float. Key names are case-sensitive, so "Branch" leaves branch missing.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"5", "invalid type: integer `5`, expected struct Snapshot"},
      {edited(kBase, {{"versions", ""}}), "missing field `versions`"},
      {edited(kBase, {{"command", ""}, {"graphs", ""}}), "missing field `command`"},
      {edited(kBase, {{"roots", "null"}}), "invalid type: null, expected a map"},
      {edited(kBase, {{"timings", "null"}}), "invalid type: null, expected a sequence"},
      {edited(kBase, {{"presets", "null"}}), "invalid type: null, expected a sequence"},
      {edited(kBase, {{"graphs", "[]"}}), "invalid type: sequence, expected a map"},
      {edited(kBase, {{"graphs", R"({"files": true})"}}), "invalid type: boolean `true`, expected struct LevelGraph"},
      {edited(kBase, {{"versions", R"({"quorvix": 1})"}}), "invalid type: integer `1`, expected a string"},
      {edited(kBase, {{"generated_at", "5"}}),
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {edited(kBase, {{"generated_at", R"("yesterday")"}}), "input contains invalid characters"},
      {edited(kBase, {{"git", R"({"branch": "main", "commit": "abc", "dirty_files": 4294967296})"}}),
       "invalid value: integer `4294967296`, expected u32"},
      {edited(kBase, {{"git", R"({"branch": "main", "commit": "abc", "dirty_files": -1})"}}),
       "invalid value: integer `-1`, expected u32"},
      {edited(kBase, {{"git", R"({"branch": "main", "commit": "abc", "dirty_files": 1.5})"}}),
       "invalid type: floating point `1.5`, expected u32"},
      {edited(kBase, {{"git", R"({"Branch": "main", "commit": "abc", "dirty_files": 1})"}}), "missing field `branch`"},
      {edited(kBase, {{"git", R"({"branch": 5, "dirty_files": 1})"}}), "invalid type: integer `5`, expected a string"},
      {edited(kBase, {{"git", R"({"branch": null, "commit": 5, "dirty_files": 1})"}}),
       "invalid type: null, expected a string"},
      {edited(kBase, {{"git", "5"}}), "invalid type: integer `5`, expected struct GitInfo"},
      {edited(kBase, {{"git", R"(["main"])"}}), "invalid length 1, expected struct GitInfo with 4 elements"},
      {edited(kBase, {{"git", R"(["main", "abc", 0, null, 1])"}}), "invalid length 5, expected fewer elements in array"},
      {edited(kBase, {{"timings", R"([{"stage": "s", "ms": -1}])"}}), "invalid value: integer `-1`, expected u64"},
      {edited(kBase, {{"timings", R"([{"stage": "s", "ms": 2.0}])"}}), "invalid type: floating point `2.0`, expected u64"},
      {edited(kBase, {{"timings", R"([{"stage": "s", "ms": 18446744073709551616}])"}}),
       "invalid type: floating point `" + json::float_text(18446744073709551616.0) + "`, expected u64"},
      {edited(kBase, {{"timings", "[{}]"}}), "missing field `stage`"},
      {edited(kBase, {{"timings", "[true]"}}), "invalid type: boolean `true`, expected struct StageTime"},
      {edited(kBase, {{"timings", R"([["s"]])"}}), "invalid length 1, expected struct StageTime with 3 elements"},
      {edited(kBase, {{"presets", "[1]"}}), "invalid type: integer `1`, expected struct Preset"},
      {edited(kBase, {{"presets", R"([{"id": "i", "label": "l", "title": "t", "prompt": "p", "sort_metric": "hk",
                                     "connections": null}])"}}),
       "invalid type: null, expected a sequence"},
      {edited(kBase, {{"graphs", R"({"files": [{}]})"}}),
       "invalid length 1, expected struct LevelGraph with 11 elements"},
      {level_with({{"edge_kinds", R"({"uses": "x"})"}}), "invalid type: string \"x\", expected struct EdgeKindSpec"},
      {level_with({{"node_attributes", R"({"sloc": 1})"}}), "invalid type: integer `1`, expected struct AttributeSpec"},
      {level_with({{"ui", "false"}}), "invalid type: boolean `false`, expected struct LevelUi"},
      {level_with({{"ui", edited(kUi, {{"grouping", "1"}})}}), "invalid type: integer `1`, expected struct Grouping"},
      {edited(kBase, {{"timings", R"([{"stage": "s", "ms": 1, "detail": null}])"}}),
       "invalid type: null, expected a string"},
      {level_with({{"stats", ""}}), "missing field `stats`"},
      {level_with({{"stats", R"({"hk": null})"}}), "data did not match any variant of untagged enum AttrValue"},
      {level_with({{"stats", R"({"hk": [1]})"}}), "data did not match any variant of untagged enum AttrValue"},
      {level_with({{"ui", R"({"sort_metrics": []})"}}), "missing field `size_metrics`"},
      {level_with({{"ui", edited(kUi, {{"columns", ""}})}}), "missing field `columns`"},
      {level_with({{"ui", "[]"}}), "invalid length 1, expected struct LevelUi with 7 elements"},
      {level_with({{"ui", edited(kUi, {{"columns", R"(["a", 5])"}})}}), "invalid type: integer `5`, expected a string"},
      {level_with({{"ui", edited(kUi, {{"columns", R"("a")"}})}}), "invalid type: string \"a\", expected a sequence"},
      {level_with({{"cycles", R"(["x"])"}}), "invalid type: string \"x\", expected struct CycleGroup"},
      {level_with({{"cycles", R"([["mutual"]])"}}), "invalid length 1, expected struct CycleGroup with 2 elements"},
      {level_with({{"nodes", R"([["a"]])"}}), "invalid type: sequence, expected struct Node"},
      {R"(["2", "2024-01-02T03:04:05Z", "c", "w", "t", "p", null, {}, {}, null, []])",
       "invalid length 11, expected struct Snapshot with 13 elements"},
      {R"(["2", "2024-01-02T03:04:05Z", "c", "w", "t", "p", null, {}])",
       "invalid length 9, expected struct Snapshot with 13 elements"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(error_of(text), expected) << text;
  }
  // A full git record, and the largest u32 dirty count, both read.
  EXPECT_EQ(error_of(edited(kBase, {{"git", git}})), "(read)");
  EXPECT_EQ(error_of(edited(kBase, {{"git", R"({"branch": "m", "commit": "c", "dirty_files": 4294967295})"}})),
            "(read)");
}

// Snapshots are outside input: damaged text of any kind ends in an error that names it.
TEST(SnapshotJson, DamagedTextGivesItsErrorText) {
  const std::string good = snapshot_to_json_text(testing::complete_snapshot(), JsonLayout::compact);
  // Each message must be followed by its position. 200 nested arrays pass the recursion limit, two
  // bytes that are not valid UTF-8 replace "c", 1e999 overflows a double, and a comma before the
  // end of an array is a trailing comma.
  const std::vector<std::pair<std::string, std::string>> cases{
      {std::string(kBase).insert(1, "\"extra\": " + std::string(200, '[') + std::string(200, ']') + ","),
       "recursion limit exceeded"},
      {std::string(kBase).replace(kBase.find("\"c\""), 3, "\"\xc3\x28\""), "invalid unicode code point"},
      {std::string(kBase).insert(1, R"("timings": [{"stage": "s", "ms": 1e999}],)"), "number out of range"},
      {R"({"schema_version": "2", "command": ["c",])", "trailing comma"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(error_of(text).rfind(message + " at line ", 0), 0u) << error_of(text);
  }
  // Every cut of a snapshot, also within a multi-byte character or an escape, is reported as the
  // early end it is, at the end of the text.
  std::size_t characters = 0;
  for (std::size_t length = 0; length < good.size(); ++length) {
    const std::string error = error_of(good.substr(0, length));
    EXPECT_EQ(error.rfind("EOF while parsing ", 0), 0u) << length << ": " << error;
    EXPECT_TRUE(error.ends_with(" at line 1 column " + std::to_string(characters))) << length << ": " << error;
    // Columns count characters. A byte whose top two bits are 10 continues a UTF-8 character, so
    // only the other bytes advance the count. Compact text holds no raw newline, so the line is
    // always 1.
    if ((static_cast<unsigned char>(good[length]) & 0xC0) != 0x80) ++characters;
  }
}

// json::parse keeps the last of repeated keys, so command reads as "b"; read_from_text refuses the
// repeat.
TEST(SnapshotJson, RepeatedKeyFailsOnlyWhenReadStraightFromText) {
  const std::string text = R"({"schema_version": "2", "generated_at": "2024-01-02T03:04:05Z", "command": "a",
      "command": "b", "workspace": "w", "target": "t", "plugin": "p", "versions": {}, "graphs": {}})";
  EXPECT_EQ(read_text(text).command, "b");
  try {
    json::read_from_text(text, snapshot_from_value);
    FAIL() << "accepted a repeated key";
  } catch (const plugin_api::Error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("duplicate field `command`", 0), 0u) << error.what();
  }
}

// Changing the copy's cycles and attributes must leave the stored level unchanged.
TEST(SnapshotJson, CloneSharesNothing) {
  const Snapshot snapshot = testing::complete_snapshot();
  const LevelGraph& stored = snapshot.graphs.at("files");
  LevelGraph copy = clone_level_graph(stored);
  copy.cycles.erase(copy.cycles.begin());
  copy.nodes[0].attributes.erase("cycle");
  EXPECT_EQ(stored.cycles.size(), 2u);
  EXPECT_TRUE(stored.nodes[0].attributes.contains("cycle"));
}

}  // namespace
}  // namespace quorvix::graph
