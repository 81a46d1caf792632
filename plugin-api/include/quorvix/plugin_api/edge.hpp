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

}  // namespace quorvix::plugin_api
