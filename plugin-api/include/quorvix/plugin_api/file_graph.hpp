#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"

// The "files" level as the plugins that work file by file build and describe it.
namespace quorvix::plugin_api {

// What one analysed file adds to the graph: its node, its path and its "uses" edges. It is made
// on the worker that analysed the file, so that the one thread adding every file to the graph
// only moves what it gets.
class FileContribution {
 public:
  FileContribution(std::string id, std::filesystem::path file, std::string visibility, std::int64_t loc);

  const std::string& id() const { return node_.id; }
  void add_use(std::string target, std::uint32_t line);
  void add_package_use(const std::string& package, std::uint32_t line);

 private:
  friend class FileGraphBuilder;
  Node node_;
  std::filesystem::path file_;
  std::vector<Edge> uses_;
  std::vector<std::string> packages_;  // in the order of their first use
};

// Collects file nodes, outside package nodes and "uses" edges in creation order; each
// node id is emitted once, edges as often as they are added.
class FileGraphBuilder {
 public:
  // Room for the files about to be added is made at once: growing into it would move every node
  // made so far, again and again, on the thread the workers hand their files to.
  explicit FileGraphBuilder(std::size_t expected_files = 0);

  // A file's node, then the nodes of the packages it is the first to use, then its edges.
  void add(FileContribution file);

  Graph take() { return std::move(graph_); }

 private:
  Graph graph_;
  std::unordered_set<std::string> files_;
  std::unordered_set<std::string> externals_;
};

// The description of such a level: "uses" edges that count as flow, and the file
// attributes path, loc, visibility and external.
Level file_level(std::string name);

}  // namespace quorvix::plugin_api
