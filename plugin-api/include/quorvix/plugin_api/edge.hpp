#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quorvix/plugin_api/attrs.hpp"

namespace quorvix::plugin_api {

struct Edge {
  std::string source;
  std::string target;
  std::string kind;
  std::optional<std::uint32_t> line;
  AttrMap attributes;
};

// One object holding "source", "target", "kind", "line" (when present) and the attributes.
json::Value edge_to_value(const Edge& edge);
// An object only; every key but the fixed ones becomes an attribute.
Edge read_edge_map(const json::Value& value);

}  // namespace quorvix::plugin_api
