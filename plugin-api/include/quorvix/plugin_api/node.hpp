#pragma once

#include <optional>
#include <string>

#include "quorvix/plugin_api/attrs.hpp"

namespace quorvix::plugin_api {

struct Node {
  std::string id;
  std::string kind;
  std::string name;
  std::optional<std::string> parent;
  AttrMap attributes;
};

// One object holding "id", "kind", "name", "parent" (when present) and the attributes side by side.
json::Value node_to_value(const Node& node);
// An object only; every key but the fixed ones becomes an attribute.
Node read_node_map(const json::Value& value);

}  // namespace quorvix::plugin_api
