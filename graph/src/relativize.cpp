#include "quorvix/graph/relativize.hpp"

#include "quorvix/plugin_api/text.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvix::graph {

namespace {

// Splits a path into its components: a leading "/" is a component of its own; empty
// components (repeated or trailing separators) and "." after the first component are skipped.
struct Component {
  std::string_view text;
  std::size_t begin;  // offset in the path
};

std::vector<Component> components(std::string_view path) {
  std::vector<Component> parts;
  std::size_t pos = 0;
  if (!path.empty() && path.front() == '/') {
    parts.push_back({path.substr(0, 1), 0});
    pos = 1;
  }
  while (pos <= path.size()) {
    const std::size_t end = std::min(path.find('/', pos), path.size());
    const std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && (part != "." || parts.empty())) parts.push_back({part, pos});
    pos = end + 1;
  }
  return parts;
}

// The text after the components of `root` when they begin `path`, trimmed of separators.
std::optional<std::string_view> remainder_under(std::string_view path, const std::vector<Component>& path_parts,
                                                std::string_view root) {
  const std::vector<Component> root_parts = components(root);
  // An empty root names no directory; it must not claim every path.
  if (root_parts.empty() || root_parts.size() > path_parts.size()) return std::nullopt;
  for (std::size_t i = 0; i < root_parts.size(); ++i) {
    if (root_parts[i].text != path_parts[i].text) return std::nullopt;
  }
  if (root_parts.size() == path_parts.size()) return std::string_view{};
  std::string_view rest = path.substr(path_parts[root_parts.size()].begin);
  const Component& last = path_parts.back();
  return rest.substr(0, last.begin + last.text.size() - path_parts[root_parts.size()].begin);
}

std::string with_placeholder(std::string_view name, std::string_view remainder) {
  std::string out;
  out.reserve(name.size() + 3 + remainder.size());
  out += '{';
  out += name;
  out += "}/";
  out += plugin_api::text::to_valid_utf8(remainder);
  return out;
}

}  // namespace

std::string relativize_path(std::string_view path, std::string_view analysed_root, const Roots& roots) {
  if (path.empty()) return {};
  const std::vector<Component> path_parts = components(path);
  if (auto rest = remainder_under(path, path_parts, analysed_root)) return with_placeholder("target", *rest);

  std::vector<std::pair<std::string_view, std::string_view>> by_length(roots.begin(), roots.end());
  std::stable_sort(by_length.begin(), by_length.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  for (const auto& [name, directory] : by_length) {
    if (auto rest = remainder_under(path, path_parts, directory)) return with_placeholder(name, *rest);
  }
  return std::string(path);
}

void relativize_graph(plugin_api::Graph& graph, std::string_view analysed_root, const Roots& roots) {
  std::unordered_map<std::string, std::string> renamed;
  for (const auto& node : graph.nodes) {
    if (node.kind == "external") continue;
    std::string relative = relativize_path(node.id, analysed_root, roots);
    if (relative != node.id) renamed[node.id] = std::move(relative);
  }
  const auto rename = [&](std::string& id) {
    const auto found = renamed.find(id);
    if (found != renamed.end()) id = found->second;
  };

  for (auto& node : graph.nodes) {
    rename(node.id);
    if (node.parent) rename(*node.parent);
    const auto path = node.attributes.find("path");
    if (path == node.attributes.end()) continue;
    const std::string* text = std::get_if<std::string>(&path->second);
    if (text == nullptr) continue;
    std::string relative = relativize_path(*text, analysed_root, roots);
    if (relative.empty() || relative == node.id) {
      node.attributes.erase(path);
    } else {
      path->second = std::move(relative);
    }
  }
  for (auto& edge : graph.edges) {
    rename(edge.source);
    rename(edge.target);
  }
  plugin_api::FilePaths file_paths;
  for (auto& [id, path] : graph.file_paths) {
    std::string renamed_id = id;
    rename(renamed_id);
    file_paths.emplace(std::move(renamed_id), std::move(path));
  }
  graph.file_paths = std::move(file_paths);
}

}  // namespace quorvix::graph
