#include "quorvix/plugin_api/file_graph.hpp"

#include <optional>
#include <utility>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api {

void FileGraphBuilder::add_file(const std::string& id, const std::filesystem::path& file, std::string visibility,
                                std::int64_t loc) {
  if (!files_.insert(id).second) return;
  Node node{id, "file", text::path_text(file.filename()), std::nullopt, {}};
  node.attributes["visibility"] = std::move(visibility);
  node.attributes["loc"] = loc;
  graph_.nodes.push_back(std::move(node));
  graph_.file_paths.emplace(id, file);
}

std::string FileGraphBuilder::add_package(const std::string& package) {
  std::string id = "ext:" + package;
  if (!externals_.insert(id).second) return id;
  Node node{id, "external", package, std::nullopt, {}};
  node.attributes["external"] = true;
  graph_.nodes.push_back(std::move(node));
  return id;
}

void FileGraphBuilder::add_use(const std::string& source, std::string target, std::uint32_t line) {
  graph_.edges.push_back(Edge{source, std::move(target), "uses", line, {}});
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
