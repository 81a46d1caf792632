#include "quorvix/graph/relativize.hpp"

#include "quorvix/plugin_api/text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "id_numbers.hpp"
#include "quorvix/workers/in_order.hpp"
#include "text_numbers.hpp"

namespace quorvix::graph {

namespace {

using plugin_api::Node;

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

// The text after `root_parts` when they begin `path`, trimmed of separators.
std::optional<std::string_view> remainder_under(std::string_view path, const std::vector<Component>& path_parts,
                                                const std::vector<Component>& root_parts) {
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

// The roots split into components once, the named ones longest directory first (ties keep the
// name order), for rewriting many paths.
class Relativizer {
 public:
  Relativizer(std::string_view analysed_root, const Roots& roots) : analysed_root_(components(analysed_root)) {
    std::vector<std::pair<std::string_view, std::string_view>> by_length(roots.begin(), roots.end());
    std::stable_sort(by_length.begin(), by_length.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    for (const auto& [name, directory] : by_length) named_.push_back({name, components(directory)});
  }

  std::string operator()(std::string_view path) const {
    if (path.empty()) return {};
    const std::vector<Component> path_parts = components(path);
    if (auto rest = remainder_under(path, path_parts, analysed_root_)) return with_placeholder("target", *rest);
    for (const NamedRoot& root : named_) {
      if (auto rest = remainder_under(path, path_parts, root.parts)) return with_placeholder(root.name, *rest);
    }
    return std::string(path);
  }

 private:
  struct NamedRoot {
    std::string_view name;
    std::vector<Component> parts;
  };
  std::vector<Component> analysed_root_;
  std::vector<NamedRoot> named_;
};

// Nodes handled in one go on a worker: enough that the hand-offs cost little beside them.
constexpr std::size_t kBatch = 4096;

// The node under its new id and parent; its "path" relative to a root, or dropped where it says
// no more than the id.
template <typename Rename>
void relativize_node(Node& node, std::uint32_t number, std::optional<std::uint32_t> parent_number,
                     const Rename& rename, const Relativizer& relativize) {
  const auto path = node.attributes.find("path");
  const std::string* text = path == node.attributes.end() ? nullptr : std::get_if<std::string>(&path->second);
  // A path equal to an internal node's id would become its new id, which drops it.
  const bool path_is_own_id = text != nullptr && *text == node.id && node.kind != "external";
  rename(node.id, number);
  if (node.parent) rename(*node.parent, parent_number);
  if (text == nullptr) return;
  if (path_is_own_id) {
    node.attributes.erase(path);
    return;
  }
  std::string relative = relativize(*text);
  if (relative.empty() || relative == node.id) {
    node.attributes.erase(path);
  } else {
    path->second = std::move(relative);
  }
}

}  // namespace

std::string relativize_path(std::string_view path, std::string_view analysed_root, const Roots& roots) {
  return Relativizer(analysed_root, roots)(path);
}

void relativize_graph(plugin_api::Graph& graph, std::string_view analysed_root, const Roots& roots) {
  const Relativizer relativize(analysed_root, roots);
  auto& nodes = graph.nodes;
  auto& edges = graph.edges;

  TextNumbers ids(nodes.size());
  const std::vector<std::uint32_t> node_number = node_numbers(ids, nodes);
  const std::size_t node_ids = ids.size();
  std::vector<std::optional<std::uint32_t>> parent_number(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parent) parent_number[i] = ids.find(*nodes[i].parent);
  }

  // Each id is rewritten once, from the first node that carries it and is not external, in
  // batches on the workers.
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> carrier(node_ids, kNone);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (carrier[node_number[i]] == kNone && nodes[i].kind != "external") carrier[node_number[i]] = i;
  }
  std::vector<std::optional<std::string>> renamed(node_ids);
  workers::for_each_batch(node_ids, kBatch, [&](std::size_t first, std::size_t end) {
    for (std::size_t number = first; number < end; ++number) {
      if (carrier[number] == kNone) continue;
      const std::string& id = nodes[carrier[number]].id;
      std::string relative = relativize(id);
      if (relative != id) renamed[number] = std::move(relative);
    }
  });
  const auto rename = [&](std::string& id, std::optional<std::uint32_t> number) {
    if (number && *number < node_ids && renamed[*number]) id = *renamed[*number];
  };

  // Renamed while numbered, each endpoint read once; only texts that name a node change.
  ids.number_each(edges.size(), [&](std::size_t i) -> std::string_view { return edges[i].source; },
                  [&](std::size_t i, std::uint32_t number) { rename(edges[i].source, number); });
  ids.number_each(edges.size(), [&](std::size_t i) -> std::string_view { return edges[i].target; },
                  [&](std::size_t i, std::uint32_t number) { rename(edges[i].target, number); });
  // The real paths stay as they were, under the new ids.
  plugin_api::FilePaths file_paths;
  for (auto& [id, path] : graph.file_paths) {
    std::string renamed_id = id;
    rename(renamed_id, ids.find(id));
    file_paths.emplace(std::move(renamed_id), std::move(path));
  }
  graph.file_paths = std::move(file_paths);

  // Each node is its own to change, so batches of them are rewritten on the workers.
  workers::for_each_batch(nodes.size(), kBatch, [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) relativize_node(nodes[i], node_number[i], parent_number[i], rename, relativize);
  });
}

}  // namespace quorvix::graph
