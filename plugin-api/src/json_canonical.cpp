#include <algorithm>
#include <string_view>

#include "quorvix/plugin_api/json.hpp"

namespace quorvix::plugin_api::json {

namespace {

// A member that is not a string, or an element that is not an object, sorts as the empty text.
std::string_view string_member(const Value& element, std::string_view key) {
  if (!element.is_object()) return {};
  const Value* member = element.as_object().find(key);
  return member != nullptr && member->is_string() ? std::string_view(member->as_string()) : std::string_view();
}

template <typename Less>
void sort_array_member(Object& object, std::string_view key, Less less) {
  Value* member = object.find(key);
  if (member == nullptr || !member->is_array() || member->as_array().size() < 2) return;
  std::stable_sort(member->as_array().begin(), member->as_array().end(), less);
}

}  // namespace

bool compare_nodes_by_id(const Value& left, const Value& right) {
  return string_member(left, "id") < string_member(right, "id");
}

bool compare_edges_by_endpoints(const Value& left, const Value& right) {
  for (std::string_view key : {"source", "target", "kind"}) {
    std::string_view a = string_member(left, key);
    std::string_view b = string_member(right, key);
    if (a != b) return a < b;
  }
  return false;
}

void canonicalize_value(Value& value) {
  if (value.is_array()) {
    for (Value& element : value.as_array()) canonicalize_value(element);
  } else if (value.is_object()) {
    Object& object = value.as_object();
    for (auto& member : object) canonicalize_value(member.second);
    sort_array_member(object, "nodes", compare_nodes_by_id);
    sort_array_member(object, "edges", compare_edges_by_endpoints);
  }
}

}  // namespace quorvix::plugin_api::json
