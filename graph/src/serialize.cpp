#include "quorvix/graph/serialize.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvix::graph {

using plugin_api::json::Array;
using plugin_api::json::Object;
using plugin_api::json::Value;

namespace {

// A member that is not a string, or an element that is not an object, sorts as the empty text.
std::string_view string_member(const Value& element, std::string_view key) {
  if (!element.is_object()) return {};
  const Value* member = element.as_object().find(key);
  return member != nullptr && member->is_string() ? std::string_view(member->as_string()) : std::string_view();
}

// Sorts stably by a key taken once per element: comparing through member look-ups would repeat
// them n log n times.
template <typename KeyOf>
void sort_array_member(Object& object, std::string_view member_key, KeyOf key_of) {
  Value* member = object.find(member_key);
  if (member == nullptr || !member->is_array() || member->as_array().size() < 2) return;
  Array& elements = member->as_array();
  using Key = decltype(key_of(elements.front()));
  std::vector<std::pair<Key, std::size_t>> keyed;
  keyed.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) keyed.emplace_back(key_of(elements[i]), i);
  auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (std::is_sorted(keyed.begin(), keyed.end(), by_key)) return;
  std::stable_sort(keyed.begin(), keyed.end(), by_key);
  Array sorted;
  sorted.reserve(elements.size());
  for (const auto& entry : keyed) sorted.push_back(std::move(elements[entry.second]));
  elements = std::move(sorted);
}

std::string_view node_key(const Value& node) { return string_member(node, "id"); }

std::tuple<std::string_view, std::string_view, std::string_view> edge_key(const Value& edge) {
  return {string_member(edge, "source"), string_member(edge, "target"), string_member(edge, "kind")};
}

}  // namespace

bool compare_nodes_by_id(const Value& left, const Value& right) { return node_key(left) < node_key(right); }

bool compare_edges_by_endpoints(const Value& left, const Value& right) { return edge_key(left) < edge_key(right); }

void canonicalize_value(Value& value) {
  if (value.is_array()) {
    for (Value& element : value.as_array()) canonicalize_value(element);
  } else if (value.is_object()) {
    Object& object = value.as_object();
    for (auto& member : object) canonicalize_value(member.second);
    sort_array_member(object, "nodes", node_key);
    sort_array_member(object, "edges", edge_key);
  }
}

std::string snapshot_to_json_text(const Snapshot& snapshot, JsonLayout layout) {
  Value value = snapshot_to_value(snapshot);
  canonicalize_value(value);
  return layout == JsonLayout::indented ? plugin_api::json::write_indented(value)
                                        : plugin_api::json::write_compact(value);
}

}  // namespace quorvix::graph
