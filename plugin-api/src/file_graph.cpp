#include "quorvix/plugin_api/file_graph.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api {

namespace {

std::string package_id(const std::string& package) { return "ext:" + package; }

}  // namespace

FileContribution::FileContribution(std::string id, std::filesystem::path file, std::string visibility,
                                   std::int64_t loc)
    : node_{std::move(id), "file", text::path_text(file.filename()), std::nullopt, {}}, file_(std::move(file)) {
  node_.attributes["visibility"] = std::move(visibility);
  node_.attributes["loc"] = loc;
}

void FileContribution::add_use(std::string target, std::uint32_t line) {
  uses_.push_back(Edge{node_.id, std::move(target), "uses", line, {}});
}

void FileContribution::add_package_use(const std::string& package, std::uint32_t line) {
  if (std::find(packages_.begin(), packages_.end(), package) == packages_.end()) packages_.push_back(package);
  add_use(package_id(package), line);
}

FileGraphBuilder::FileGraphBuilder(std::size_t expected_files) {
  graph_.nodes.reserve(expected_files);
  files_.reserve(expected_files);
}

void FileGraphBuilder::add(FileContribution file) {
  if (files_.insert(file.node_.id).second) {
    graph_.file_paths.emplace(file.node_.id, std::move(file.file_));
    graph_.nodes.push_back(std::move(file.node_));
  }
  for (std::string& package : file.packages_) {
    std::string id = package_id(package);
    if (!externals_.insert(id).second) continue;
    Node node{std::move(id), "external", std::move(package), std::nullopt, {}};
    node.attributes["external"] = true;
    graph_.nodes.push_back(std::move(node));
  }
  std::move(file.uses_.begin(), file.uses_.end(), std::back_inserter(graph_.edges));
}

Level file_level(std::string name) {
  Level level;
  level.name = std::move(name);
  level.edge_kinds["uses"] = {true, "uses", "Import dependency — this file imports from the other."};
  level.node_attributes["path"] = AttributeSpec::make(ValueType::Str, "Path");
  level.node_attributes["loc"] = AttributeSpec::make(ValueType::Int, "Lines");
  level.node_attributes["visibility"] = AttributeSpec::make(ValueType::Str, "Visibility");
  level.node_attributes["external"] = AttributeSpec::make(ValueType::Bool, "External");
  level.node_kinds = default_node_kinds();
  level.cycle_kinds = default_cycle_kinds();
  return level;
}

}  // namespace quorvix::plugin_api
