#include "quorvix/plugin_api/file_graph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvix::plugin_api {
namespace {

std::vector<std::string> node_ids(const Graph& graph) {
  std::vector<std::string> ids;
  for (const Node& node : graph.nodes) ids.push_back(node.id);
  return ids;
}

std::vector<std::string> edge_texts(const Graph& graph) {
  std::vector<std::string> texts;
  for (const Edge& edge : graph.edges) texts.push_back(edge.source + " -" + std::to_string(*edge.line) + "-> " + edge.target);
  return texts;
}

// Nodes come in the order they are first met, each once; edges as often as they are added.
TEST(FileGraphBuilder, EachNodeOnceInTheOrderItIsFirstMet) {
  FileGraphBuilder builder;
  FileContribution a("/p/a.js", "/p/a.js", "public", 3);
  a.add_package_use("react", 1);
  a.add_use("/p/b.js", 2);
  a.add_package_use("lodash", 3);
  a.add_package_use("react", 4);
  builder.add(std::move(a));
  FileContribution b("/p/b.js", "/p/b.js", "public", 1);
  b.add_package_use("lodash", 1);
  b.add_package_use("zod", 2);
  builder.add(std::move(b));
  // The same id again, as two paths that differ only in invalid UTF-8 give: no second node.
  FileContribution again("/p/a.js", "/p/other", "public", 9);
  again.add_use("/p/b.js", 5);
  builder.add(std::move(again));

  const Graph graph = builder.take();
  EXPECT_EQ(node_ids(graph),
            (std::vector<std::string>{"/p/a.js", "ext:react", "ext:lodash", "/p/b.js", "ext:zod"}));
  EXPECT_EQ(edge_texts(graph), (std::vector<std::string>{"/p/a.js -1-> ext:react", "/p/a.js -2-> /p/b.js",
                                                         "/p/a.js -3-> ext:lodash", "/p/a.js -4-> ext:react",
                                                         "/p/b.js -1-> ext:lodash", "/p/b.js -2-> ext:zod",
                                                         "/p/a.js -5-> /p/b.js"}));
  EXPECT_EQ(graph.file_paths.at("/p/a.js"), "/p/a.js");
  EXPECT_EQ(std::get<std::int64_t>(graph.nodes[0].attributes.at("loc")), 3);
  EXPECT_EQ(std::get<bool>(graph.nodes[1].attributes.at("external")), true);
}

}  // namespace
}  // namespace quorvix::plugin_api
