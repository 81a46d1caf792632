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

}  // namespace quorvix::plugin_api
