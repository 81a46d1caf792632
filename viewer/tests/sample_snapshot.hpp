/*
 * Builds a one-level snapshot of two file nodes joined by a single edge, with the command supplied
 * by each test, for viewer tests to render, embed and read back.
 */
#pragma once

#include "quorvix/graph/snapshot.hpp"

// A small snapshot whose texts try to break out of an inline script element.
inline quorvix::graph::Snapshot sample_snapshot(std::string command) {
  using namespace quorvix;
  graph::LevelGraph level;
  level.node_kinds = plugin_api::default_node_kinds();
  // This label holds an end tag, a comment opener and a start tag, so every page built from the
  // sample goes through the escaping.
  level.nodes.push_back({"{target}/b.js", "file", "b </script><!-- <script>", std::nullopt, {{"sloc", std::int64_t{3}}}});
  level.nodes.push_back({"{target}/a.js", "file", "a.js", std::nullopt, {{"mi", 12.5}}});
  // The edge's ends name the two node ids above.
  level.edges.push_back({"{target}/a.js", "{target}/b.js", "uses", 4, {}});
  return graph::Snapshot::make(std::move(command), "/work", "/work/project", "javascript", std::nullopt,
                               {{"quorvix", "1.0.0-alpha.4"}}, {{"target", "/work/project"}}, std::nullopt,
                               {}, {{"files", std::move(level)}}, {});
}
