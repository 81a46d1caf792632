#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <tree_sitter/api.h>

namespace quorvix::rust_syntax {

// The child in the grammar's field `name`, if the node has one.
inline std::optional<TSNode> field(TSNode node, std::string_view name) {
  TSNode child = ts_node_child_by_field_name(node, name.data(), static_cast<std::uint32_t>(name.size()));
  if (ts_node_is_null(child)) return std::nullopt;
  return child;
}

}  // namespace quorvix::rust_syntax
