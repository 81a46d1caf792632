#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "quorvix/plugin_api/plugin.hpp"

// The "files" level as the plugins that work file by file build and describe it.
namespace quorvix::plugin_api {

// Collects file nodes, outside package nodes and "uses" edges in creation order; each
// node id is emitted once, edges as often as they are added.
class FileGraphBuilder {
 public:
  void add_file(const std::string& id, const std::filesystem::path& file, std::string visibility, std::int64_t loc);
  // Returns the package node's id.
  std::string add_package(const std::string& package);
  void add_use(const std::string& source, std::string target, std::uint32_t line);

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
