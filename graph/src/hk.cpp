#include "quorvix/graph/hk.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvix::graph {

namespace {

using plugin_api::AttributeSpec;
using plugin_api::ValueType;

// Ids interned as dense numbers, so neighbour sets become sortable pairs.
class IdTable {
 public:
  explicit IdTable(std::size_t expected) { numbers_.reserve(expected); }
  std::uint32_t number(std::string_view id) {
    return numbers_.try_emplace(id, static_cast<std::uint32_t>(numbers_.size())).first->second;
  }
  std::size_t size() const { return numbers_.size(); }

 private:
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

using Pair = std::pair<std::uint32_t, std::uint32_t>;

// Number of distinct partners per first element.
std::vector<std::int64_t> distinct_counts(std::vector<Pair>& pairs, std::size_t ids) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<std::int64_t> counts(ids, 0);
  for (const auto& [first, second] : pairs) ++counts[first];
  return counts;
}

double size_of(const plugin_api::Node& node) {
  if (const auto sloc = numeric_attr(node, "sloc")) return *sloc;
  return numeric_attr(node, "loc").value_or(0.0);
}

AttributeSpec coupling_spec(ValueType type, const char* label) {
  AttributeSpec spec = AttributeSpec::make(type, label);
  spec.group = "coupling";
  return spec;
}

}  // namespace

void annotate_hk(plugin_api::Graph& graph, const FlowKinds& flow_kinds) {
  IdTable ids(graph.nodes.size());
  for (const auto& node : graph.nodes) ids.number(node.id);
  std::vector<bool> external(ids.size(), false);
  for (const auto& id : external_node_ids(graph.nodes)) external[ids.number(id)] = true;
  const auto is_external_id = [&](std::uint32_t id) { return id < external.size() && external[id]; };

  std::vector<Pair> out, in, external_out;
  if (!flow_kinds.empty()) {
    for (const auto& edge : graph.edges) {
      if (!flow_kinds.contains(edge.kind)) continue;
      const std::uint32_t source = ids.number(edge.source);
      const std::uint32_t target = ids.number(edge.target);
      if (is_external_id(target)) {
        external_out.emplace_back(source, target);
      } else if (!is_external_id(source)) {
        out.emplace_back(source, target);
        in.emplace_back(target, source);
      }
    }
  }
  const auto fan_in = distinct_counts(in, ids.size());
  const auto fan_out = distinct_counts(out, ids.size());
  const auto fan_out_external = distinct_counts(external_out, ids.size());

  for (auto& node : graph.nodes) {
    if (is_external(node)) continue;
    const std::uint32_t id = ids.number(node.id);
    set_count_attr(node, "fan_in", static_cast<double>(fan_in[id]));
    set_count_attr(node, "fan_out", static_cast<double>(fan_out[id]));
    set_count_attr(node, "fan_out_external", static_cast<double>(fan_out_external[id]));
    const auto product = static_cast<double>(static_cast<std::uint64_t>(fan_in[id]) *
                                             static_cast<std::uint64_t>(fan_out[id]));
    const double hk = product * product * size_of(node);
    if (hk > 0) {
      node.attributes["hk"] = num_attr(hk);
    } else {
      node.attributes.erase("hk");
    }
  }
}

CouplingSpecs coupling_specs() {
  CouplingSpecs specs;
  auto& attributes = specs.attributes;

  AttributeSpec fan_in = coupling_spec(ValueType::Int, "Fan-in");
  fan_in.name = "Fan-in";
  fan_in.short_label = "Fan-in";
  fan_in.description = "Number of nodes that depend on this one. High fan-in means broadly reused.";
  fan_in.direction = "higher_better";
  attributes.emplace("fan_in", std::move(fan_in));

  AttributeSpec fan_out = coupling_spec(ValueType::Int, "Fan-out");
  fan_out.name = "Fan-out";
  fan_out.short_label = "Fan-out";
  fan_out.description =
      "Number of nodes this one depends on. High fan-out means many dependencies. External-library edges "
      "are counted separately.";
  fan_out.direction = "higher_better";
  attributes.emplace("fan_out", std::move(fan_out));

  AttributeSpec fan_out_external = coupling_spec(ValueType::Int, "Fan-out (external)");
  fan_out_external.description = "Number of distinct external libraries this node depends on.";
  attributes.emplace("fan_out_external", std::move(fan_out_external));

  AttributeSpec hk = coupling_spec(ValueType::Float, "HK");
  hk.name = "Henry\u2013Kafura (HK)";
  hk.short_label = "HK";
  hk.description = "Henry\u2013Kafura \u2014 combines unit size with incoming/outgoing coupling (internal edges only).";
  hk.formula = "sloc \u00d7 (fan_in \u00d7 fan_out)\u00b2";
  hk.calc = "sloc * (fan_in * fan_out) ** 2";
  hk.direction = "lower_better";
  hk.abbreviate = true;
  attributes.emplace("hk", std::move(hk));

  AttributeSpec cycle = AttributeSpec::make(ValueType::Str, "Cycle");
  cycle.short_label = "Cycle";
  cycle.description = "Cycle kind this node participates in.";
  attributes.emplace("cycle", std::move(cycle));

  specs.groups.emplace("coupling", plugin_api::AttributeGroup{"Coupling", "Internal coupling (Henry-Kafura)"});
  return specs;
}

}  // namespace quorvix::graph
