#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/json_record.hpp"

namespace quorvix::plugin_api {

// Nodes and edges hold their attributes side by side with their fixed keys.

// The attributes as the members of a new object, for a writer that puts the fixed keys in after
// them: an attribute named like a fixed key then cannot replace that key.
inline json::Object attributes_object(const AttrMap& attributes) {
  json::Object object;
  for (const auto& [key, value] : attributes) object.set(key, attr_value_to_value(value));
  return object;
}

// Reads the fixed keys through `on_field` and returns every other member as an attribute. The
// attributes are read only after the fixed keys, so a missing fixed key is reported before a bad
// attribute value.
template <typename OnField>
AttrMap read_with_attributes(const json::Value& value, const json::RecordSpec& spec, OnField&& on_field) {
  std::vector<std::pair<std::string_view, const json::Value*>> others;
  json::read_record(value, spec, std::forward<OnField>(on_field),
                    [&](std::string_view key, const json::Value& member) { others.emplace_back(key, &member); });
  AttrMap attributes;
  for (const auto& [key, member] : others) {
    attributes.emplace_hint(attributes.end(), std::string(key), read_attr_value(*member));
  }
  return attributes;
}

}  // namespace quorvix::plugin_api
