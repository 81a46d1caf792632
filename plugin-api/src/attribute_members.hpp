#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"

namespace quorvix::plugin_api {

// The members of a node or edge object that name no fixed key. They are read as attributes only
// after the fixed keys, so a missing fixed key is reported before a bad attribute value.
class AttributeMembers {
 public:
  void add(std::string_view key, const json::Value& value) { members_.emplace_back(key, &value); }

  AttrMap read() const {
    AttrMap attributes;
    for (const auto& [key, value] : members_) {
      attributes.emplace_hint(attributes.end(), std::string(key), read_attr_value(*value));
    }
    return attributes;
  }

 private:
  std::vector<std::pair<std::string_view, const json::Value*>> members_;
};

}  // namespace quorvix::plugin_api
