/*
 * Shorthand builders for test graphs: node uses its id as its name with no parent, edge defaults
 * to a uses edge with no line and no attributes, and ids lists node ids in order.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph::testing {

inline plugin_api::Node node(std::string id, std::string kind = "file", plugin_api::AttrMap attributes = {}) {
  return plugin_api::Node{id, std::move(kind), id, std::nullopt, std::move(attributes)};
}

inline plugin_api::Edge edge(std::string source, std::string target, std::string kind = "uses",
                             std::optional<std::uint32_t> line = std::nullopt) {
  return plugin_api::Edge{std::move(source), std::move(target), std::move(kind), line, {}};
}

inline std::vector<std::string> ids(const std::vector<plugin_api::Node>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.id);
  return out;
}

}  // namespace quorvix::graph::testing
