#include "quorvix/graph/serialize.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quorvix/workers/in_order.hpp"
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

// The ends of the runs of equal first texts when the first texts are in order already, as edges
// grouped by source come; none when they are out of order.
template <std::size_t N>
std::optional<std::vector<std::size_t>> first_text_run_ends(const std::vector<TextKey<N>>& keys) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const int order = keys[i][0].compare(keys[i - 1][0]);
    if (order < 0) return std::nullopt;
    if (order > 0) ends.push_back(i);
  }
  ends.push_back(keys.size());
  return ends;
}

// Within each run of equal first texts only the other texts decide. The runs are short: their
// keys are compared as they are. None when every run is in order already.
template <std::size_t N>
std::optional<std::vector<std::uint32_t>> order_within_runs(const std::vector<TextKey<N>>& keys,
                                                            const std::vector<std::size_t>& run_ends) {
  const auto rest_less = [&](std::uint32_t a, std::uint32_t b) {
    return std::lexicographical_compare(keys[a].begin() + 1, keys[a].end(), keys[b].begin() + 1, keys[b].end());
  };
  std::vector<std::uint32_t> order(keys.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  bool moved = false;
  std::size_t begin = 0;
  for (const std::size_t end : run_ends) {
    const auto first = order.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = order.begin() + static_cast<std::ptrdiff_t>(end);
    if (!std::is_sorted(first, last, rest_less)) {
      // The position breaks ties, which keeps equal keys in their order.
      std::sort(first, last, [&](std::uint32_t a, std::uint32_t b) { return rest_less(a, b) || (!rest_less(b, a) && a < b); });
      moved = true;
    }
    begin = end;
  }
  if (!moved) return std::nullopt;
  return order;
}

// The positions of the texts in stable byte order, found by merging the ascending runs they
// already form: node ids come sorted from finalisation, and relativisation moves only whole
// groups of them, which leaves a few long runs and a merge of few rounds.
std::vector<std::uint32_t> merged_runs_order(const std::vector<std::string_view>& texts) {
  std::vector<std::size_t> run_ends;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    if (texts[i] < texts[i - 1]) run_ends.push_back(i);
  }
  run_ends.push_back(texts.size());
  std::vector<std::uint32_t> order(texts.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::uint32_t> merged(texts.size());
  const auto less = [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; };
  const auto at = [](std::vector<std::uint32_t>& positions, std::size_t i) {
    return positions.begin() + static_cast<std::ptrdiff_t>(i);
  };
  while (run_ends.size() > 1) {
    std::vector<std::size_t> merged_ends;
    std::size_t begin = 0;
    for (std::size_t run = 0; run < run_ends.size(); run += 2) {
      const std::size_t middle = run_ends[run];
      const std::size_t end = run + 1 < run_ends.size() ? run_ends[run + 1] : middle;
      // std::merge takes equal texts from the first run first, which keeps the order stable.
      std::merge(at(order, begin), at(order, middle), at(order, middle), at(order, end), at(merged, begin), less);
      merged_ends.push_back(end);
      begin = end;
    }
    order.swap(merged);
    run_ends = std::move(merged_ends);
  }
  return order;
}

// The positions of the elements in stable order of the keys of N texts `key_of` takes from them,
// or none when they are in order already. Keys of one text, nearly always distinct, are merged
// from the runs they form. Keys of several texts, which repeat each other's parts, are sorted within runs of
// equal first texts when those are in order; else the texts are numbered and ranked in byte
// order first, so the sort compares small integers instead of long paths with shared prefixes.
template <std::size_t N, typename Elements, typename KeyOf>
std::optional<std::vector<std::uint32_t>> stable_order(const Elements& elements, KeyOf key_of) {
  std::vector<TextKey<N>> keys;
  keys.reserve(elements.size());
  for (const auto& element : elements) keys.push_back(key_of(element));
  if constexpr (N == 1) {
    if (std::is_sorted(keys.begin(), keys.end())) return std::nullopt;
    std::vector<std::string_view> texts;
    texts.reserve(keys.size());
    for (const auto& key : keys) texts.push_back(key[0]);
    return merged_runs_order(texts);
  } else {
    if (const auto run_ends = first_text_run_ends(keys)) return order_within_runs(keys, *run_ends);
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
    std::vector<std::uint32_t> order;
    order.reserve(ranked.size());
    for (const auto& key : ranked) order.push_back(key[N]);
    return order;
  }
}

template <std::size_t N>
void sort_array_member(Object& object, std::string_view member_key, TextKey<N> (*key_of)(const Value&)) {
  Value* member = object.find(member_key);
  if (member == nullptr || !member->is_array()) return;
  Array& elements = member->as_array();
  const auto order = stable_order<N>(elements, key_of);
  if (!order) return;
  Array sorted;
  sorted.reserve(elements.size());
  for (std::uint32_t position : *order) sorted.push_back(std::move(elements[position]));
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

namespace {

// Writes a snapshot's text piece by piece. The level graphs' nodes and edges, nearly all of it,
// become values one at a time, each written and freed at once, where a single tree of the whole
// snapshot would be built, sorted, written and freed as one. The text is the same.
class SnapshotWriter {
 public:
  SnapshotWriter(const Snapshot& snapshot, JsonLayout layout, const PieceTaker& take)
      : snapshot_(snapshot), indented_(layout == JsonLayout::indented), take_(take) {}

  void write() && {
    Value outline = snapshot_to_value(snapshot_, NodesAndEdges::left_empty);
    canonicalize_value(outline);
    write_object(outline.as_object(), 0, [&](std::string_view key, const Value& member, std::size_t depth) {
      if (key != "graphs") return write_value(member, depth);
      write_object(member.as_object(), depth, [&](std::string_view name, const Value& level, std::size_t level_depth) {
        const LevelGraph& graph = snapshot_.graphs.at(std::string(name));
        write_object(level.as_object(), level_depth, [&](std::string_view part, const Value& value, std::size_t d) {
          if (part == "nodes") return write_nodes(graph.nodes, d);
          if (part == "edges") return write_edges(graph.edges, d);
          write_value(value, d);
        });
      });
    });
    hand_on();
  }

 private:
  // What is written so far goes on as a piece.
  void hand_on() {
    if (!out_.empty()) take_(std::move(out_));
    out_.clear();
  }

  void line_break(std::size_t depth) {
    if (!indented_) return;
    out_ += '\n';
    out_.append(depth * 2, ' ');
  }

  void write_value(const Value& value, std::size_t depth) {
    if (indented_) {
      plugin_api::json::write_indented_to(out_, value, depth);
    } else {
      plugin_api::json::write_compact_to(out_, value);
    }
  }

  template <typename WriteMember>
  void write_object(const Object& object, std::size_t depth, WriteMember&& write_member) {
    if (object.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : object) {
      if (!first) out_ += ',';
      first = false;
      line_break(depth + 1);
      plugin_api::json::write_compact_to(out_, Value(key));
      out_ += indented_ ? ": " : ":";
      write_member(key, member, depth + 1);
    }
    line_break(depth);
    out_ += '}';
  }

  // The elements in canonical order, each written straight from its fields. Parts of the array
  // are written on the workers and handed on as pieces in their order, which gives the text
  // written in a row.
  template <std::size_t N, typename Element, typename KeyOf, typename WriteElement>
  void write_array(const std::vector<Element>& elements, std::size_t depth, KeyOf key_of,
                   WriteElement write_element) {
    if (elements.empty()) {
      out_ += "[]";
      return;
    }
    const auto order = stable_order<N>(elements, key_of);
    out_ += '[';
    hand_on();
    workers::map_batches_in_order(
        elements.size(), kPartElements,
        [&](std::size_t first, std::size_t end) {
          SnapshotWriter writer = for_part();
          for (std::size_t i = first; i < end; ++i) {
            if (i != 0) writer.out_ += ',';
            writer.line_break(depth + 1);
            write_element(writer, elements[order ? (*order)[i] : i], depth + 1);
          }
          return std::move(writer.out_);
        },
        [&](std::size_t, std::string text) { take_(std::move(text)); });
    line_break(depth);
    out_ += ']';
  }

  void write_nodes(const std::vector<plugin_api::Node>& nodes, std::size_t depth) {
    write_array<1>(nodes, depth, [](const plugin_api::Node& node) { return TextKey<1>{node.id}; },
                   [](SnapshotWriter& writer, const plugin_api::Node& node, std::size_t d) {
                     std::array<FixedMember, 4> fixed{{{"id", node.id}, {"kind", node.kind}, {"name", node.name}}};
                     std::size_t count = 3;
                     if (node.parent) fixed[count++] = {"parent", *node.parent};
                     writer.write_record({fixed.data(), count}, node.attributes, d);
                   });
  }

  void write_edges(const std::vector<plugin_api::Edge>& edges, std::size_t depth) {
    write_array<3>(edges, depth,
                   [](const plugin_api::Edge& edge) { return TextKey<3>{edge.source, edge.target, edge.kind}; },
                   [](SnapshotWriter& writer, const plugin_api::Edge& edge, std::size_t d) {
                     std::array<FixedMember, 4> fixed{{{"kind", edge.kind}}};
                     std::size_t count = 1;
                     if (edge.line) fixed[count++] = {"line", *edge.line};
                     fixed[count++] = {"source", edge.source};
                     fixed[count++] = {"target", edge.target};
                     writer.write_record({fixed.data(), count}, edge.attributes, d);
                   });
  }

  // A writer of the same layout for a part of this one's text.
  SnapshotWriter for_part() const {
    return SnapshotWriter(snapshot_, indented_ ? JsonLayout::indented : JsonLayout::compact, take_);
  }

  // A node's or edge's own field: its key and a text or a line number.
  struct FixedMember {
    std::string_view key;
    std::variant<std::string_view, std::uint32_t> value;
  };

  // The object a node or edge is stored as, written without building it: the attributes and the
  // fixed fields (given in key order) merged by key, a fixed field replacing an attribute of its name.
  void write_record(std::span<const FixedMember> fixed, const plugin_api::AttrMap& attributes, std::size_t depth) {
    out_ += '{';
    bool first = true;
    const auto start_member = [&](std::string_view key) {
      if (!first) out_ += ',';
      first = false;
      line_break(depth + 1);
      plugin_api::json::write_string_to(out_, key);
      out_ += indented_ ? ": " : ":";
    };
    const auto write_attribute = [&](const auto& attribute) {
      start_member(attribute.first);
      if (const auto* text = std::get_if<std::string>(&attribute.second)) {
        plugin_api::json::write_string_to(out_, *text);
      } else {
        plugin_api::json::write_compact_to(out_, plugin_api::attr_value_to_value(attribute.second));
      }
    };
    auto attribute = attributes.begin();
    for (const FixedMember& member : fixed) {
      for (; attribute != attributes.end() && std::string_view(attribute->first) < member.key; ++attribute) {
        write_attribute(*attribute);
      }
      if (attribute != attributes.end() && attribute->first == member.key) ++attribute;
      start_member(member.key);
      if (const auto* text = std::get_if<std::string_view>(&member.value)) {
        plugin_api::json::write_string_to(out_, *text);
      } else {
        out_ += std::to_string(std::get<std::uint32_t>(member.value));
      }
    }
    for (; attribute != attributes.end(); ++attribute) write_attribute(*attribute);
    line_break(depth);
    out_ += '}';
  }

  // Elements a worker writes in one go: enough that the hand-offs cost little beside them.
  static constexpr std::size_t kPartElements = 2048;

  const Snapshot& snapshot_;
  const bool indented_;
  const PieceTaker& take_;
  std::string out_;
};

}  // namespace

void write_snapshot_json(const Snapshot& snapshot, JsonLayout layout, const PieceTaker& take) {
  SnapshotWriter(snapshot, layout, take).write();
}

std::string snapshot_to_json_text(const Snapshot& snapshot, JsonLayout layout) {
  std::string text;
  write_snapshot_json(snapshot, layout, [&](std::string piece) {
    if (text.empty()) {
      text = std::move(piece);
    } else {
      text += piece;
    }
  });
  return text;
}

void compact_json_text(std::string& text) {
  std::size_t kept = 0;
  bool in_string = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (in_string) {
      text[kept++] = c;
      if (c == '\\' && at + 1 < text.size()) {
        text[kept++] = text[++at];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      text[kept++] = c;
      in_string = c == '"';
    }
  }
  text.resize(kept);
}

}  // namespace quorvix::graph
