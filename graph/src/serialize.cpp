#include "quorvix/graph/serialize.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "text_numbers.hpp"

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

template <std::size_t N>
using TextKey = std::array<std::string_view, N>;

// Sorts stably by a key of N texts taken once per element. The texts are numbered and ranked in
// byte order first, so the sort compares small integers instead of long paths with shared prefixes.
template <std::size_t N>
void sort_array_member(Object& object, std::string_view member_key, TextKey<N> (*key_of)(const Value&)) {
  Value* member = object.find(member_key);
  if (member == nullptr || !member->is_array() || member->as_array().size() < 2) return;
  Array& elements = member->as_array();
  std::vector<TextKey<N>> keys;
  keys.reserve(elements.size());
  for (const Value& element : elements) keys.push_back(key_of(element));
  if (std::is_sorted(keys.begin(), keys.end())) return;

  // Numbered part by part: neighbours in a part often repeat a text, which saves the look-up.
  TextNumbers texts;
  std::vector<std::array<std::uint32_t, N + 1>> ranked(keys.size());
  for (std::size_t part = 0; part < N; ++part) {
    texts.number_each(keys.size(), [&](std::size_t i) { return keys[i][part]; },
                      [&](std::size_t i, std::uint32_t number) { ranked[i][part] = number; });
  }
  const std::vector<std::uint32_t> rank = texts.byte_order_ranks();
  // The position last makes the sort stable.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t part = 0; part < N; ++part) ranked[i][part] = rank[ranked[i][part]];
    ranked[i][N] = static_cast<std::uint32_t>(i);
  }
  std::sort(ranked.begin(), ranked.end());
  Array sorted;
  sorted.reserve(elements.size());
  for (const auto& key : ranked) sorted.push_back(std::move(elements[key[N]]));
  elements = std::move(sorted);
}

TextKey<1> node_key(const Value& node) { return {string_member(node, "id")}; }

TextKey<3> edge_key(const Value& edge) {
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
