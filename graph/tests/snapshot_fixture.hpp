/*
 * Builds one snapshot that fills the JSON form's fields, for the round-trip and reader tests. The
 * files level has kinds, attribute specs, groups, nodes, edges, cycles, stats and UI settings. The
 * modules level is left bare, so both full and empty levels get written and read.
 */
#pragma once

#include <cmath>
#include <limits>

#include "quorvix/graph/snapshot.hpp"

namespace quorvix::graph::testing {

// A snapshot that fills every record, with each optional field present somewhere and absent
// somewhere else, attributes of all four value types, a multi-line prompt and non-ASCII text.
inline Snapshot complete_snapshot() {
  using plugin_api::AttributeSpec;
  using plugin_api::ValueType;

  LevelGraph files;
  files.edge_kinds["uses"] = {true, "Uses", "Imports another module"};
  files.edge_kinds["contains"] = {false, std::nullopt, std::nullopt};
  // sloc sets every spec field, while visibility below keeps all defaults.
  AttributeSpec sloc = AttributeSpec::make(ValueType::Int, "SLOC");
  sloc.name = "Source lines";
  sloc.short_label = "SLOC";
  sloc.description = "Lines with code — not comments";
  sloc.formula = "count(lines)";
  sloc.calc = "lines";
  sloc.direction = "lower_better";
  sloc.abbreviate = false;
  sloc.group = "loc";
  sloc.thresholds = plugin_api::Thresholds{200.0, 500.5};
  files.node_attributes["sloc"] = sloc;
  files.node_attributes["visibility"] = AttributeSpec{};
  files.edge_attributes["weight"] = AttributeSpec::make(ValueType::Float, "Weight");
  files.attribute_groups["loc"] = {"Lines", "Größe des Codes"};
  files.attribute_groups["bare"] = {};
  files.node_kinds["file"] = {"File", "Files", "#fff", "#000", false};
  files.node_kinds["external"] = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true};
  files.cycle_kinds["mutual"] = {"Mutual", "Two modules import each other"};
  files.cycle_kinds["chain"] = {};
  // Nodes are out of id order, so writing must sort them. a.py carries an uppercase key, a whole
  // float 3.0 that must stay a float, and extreme magnitudes. It also holds negative zero, a
  // negative integer, and a string with a newline, tab, quotes and a backslash.
  files.nodes = {
      {"{target}/b.py", "file", "b.py", "{target}", {{"cycle", std::string("mutual")}, {"sloc", std::int64_t{12}}}},
      {"{target}/a.py", "file", "a.py — ünïcode ☃", std::nullopt,
       {{"Zeta", true}, {"mi", 71.25}, {"sloc", std::int64_t{-3}}, {"path", std::string("x\ny\t\"q\"\\")},
        {"ratio", 3.0}, {"tiny", 1e-300}, {"huge", 1e300}, {"neg_zero", -0.0}}},
      {"ext:requests", "external", "requests", std::nullopt, {{"external", true}, {"version", std::string("2.31")}}},
  };
  files.edges = {
      {"{target}/b.py", "{target}/a.py", "uses", 7u, {{"weight", 0.5}, {"dynamic", false}}},
      {"{target}/a.py", "{target}/b.py", "uses", std::nullopt, {}},
      {"{target}/a.py", "ext:requests", "uses", 0u, {{"alias", std::string("rq")}}},
  };
  // The chain group has no members, so an empty member list must round-trip.
  files.cycles = {{"mutual", {"{target}/b.py", "{target}/a.py"}}, {"chain", {}}};
  files.stats = {{"sloc", std::int64_t{4}}, {"mi", 71.25}};
  // The fields run in declared order: default sort, then the sort, size, card, column and summary
  // lists, then grouping.
  files.ui = {"sloc", {"sloc", "hk"}, {"sloc"}, {"hk", "sloc"}, {"mi"}, {"fan_in"}, plugin_api::Grouping{"crate", "dir"}};

  LevelGraph empty_level;  // every list and map empty, no default sort, no grouping
  empty_level.ui.grouping = plugin_api::Grouping{};

  Snapshot snapshot;
  snapshot.schema_version = "2";
  // Zero seconds print as the epoch elsewhere, so the first value counts seconds. The second value
  // is nonzero so that part must survive the round trip.
  snapshot.generated_at = {1'700'000'000, 123'456'789};
  snapshot.command = "quorvix report --output.json=\"out dir\"";
  snapshot.workspace = "/home/ünï/ws";
  snapshot.target = "/home/ünï/ws/proj";
  snapshot.plugin = "python";
  snapshot.config_file = "quorvix.toml";
  snapshot.versions = {{"quorvix", "1.0.0-alpha.4"}, {"rustc", "rustc 1.75.0"}};
  snapshot.roots = {{"target", "/home/ünï/ws/proj"}};
  // 4294967295 is the largest u32, the top dirty_files value the reader accepts.
  snapshot.git = GitInfo{"main", "0123456789ab", 4294967295u, "https://example.org/repo.git"};
  // The empty detail must read back as an empty string.
  snapshot.timings = {{"parse: structure", 12, "3 files"}, {"complexity", 0, ""}};
  snapshot.graphs = {{"files", files}, {"modules", empty_level}};
  // One preset has a multi-line prompt, a doc link and two connections; the other has neither a
  // link nor connections.
  snapshot.presets = {
      {"CPX", "CPX", "Complexity", "Review the modules below.\n\n- keep it simple\n- «quote» ✓\n", "https://x/y.md",
       "cyclomatic", {"uses", "contains"}},
      {"LoD", "LoD", "Law of Demeter", "one line", std::nullopt, "fan_out", {}},
  };
  return snapshot;
}

}  // namespace quorvix::graph::testing
