/*
 * Computes fan-in, fan-out, external fan-out and the HK value for every non-external node from the
 * edges of flow kinds, and describes those attributes for display. annotate_hk numbers node ids
 * first and edge endpoints after them in one shared TextNumbers, so a node and the edges naming it
 * meet on one number. Flow edges become (node, partner) pairs, distinct_counts collapses repeated
 * partners, and annotate_node writes the results onto each node in worker batches. coupling_specs
 * is independent of the graph and only builds the attribute and group descriptions.
 */
#include "quorvix/graph/hk.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "adjacency.hpp"
#include "quorvix/workers/in_order.hpp"
#include "flow_edges.hpp"
#include "id_numbers.hpp"
#include "text_numbers.hpp"

namespace quorvix::graph {

namespace {

using plugin_api::AttributeSpec;
using plugin_api::ValueType;

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// Number of distinct partners per first element: each first element's partners are gathered in
// one list and counted once each, marked with the element they were last seen for.
std::vector<std::int64_t> distinct_counts(const Pairs& pairs, std::size_t ids) {
  const Adjacency partners = pack(ids, pairs);
  constexpr std::size_t kUnseen = SIZE_MAX;
  // Marking a partner with the current first element replaces clearing a set per element: a mark
  // left by an earlier element never equals the current one. For pairs (2,5), (2,5), (2,7),
  // counts[2] ends at 2.
  std::vector<std::size_t> seen_for(ids, kUnseen);
  std::vector<std::int64_t> counts(ids, 0);
  for (std::size_t first = 0; first < ids; ++first) {
    for (std::size_t partner : partners.of(first)) {
      if (seen_for[partner] == first) continue;
      seen_for[partner] = first;
      ++counts[first];
    }
  }
  return counts;
}

// sloc wins over loc; a node with neither has size 0, so its HK is 0 and its "hk" attribute is
// erased.
double size_of(const plugin_api::Node& node) {
  if (const auto sloc = numeric_attr(node, "sloc")) return *sloc;
  return numeric_attr(node, "loc").value_or(0.0);
}

// Sets the counts and the HK of a node that is not external; a count or HK of zero is left out.
void annotate_node(plugin_api::Node& node, std::int64_t fan_in, std::int64_t fan_out, std::int64_t fan_out_external) {
  set_count_attr(node, "fan_in", static_cast<double>(fan_in));
  set_count_attr(node, "fan_out", static_cast<double>(fan_out));
  set_count_attr(node, "fan_out_external", static_cast<double>(fan_out_external));
  // The product is taken in unsigned 64 bits before the conversion to double, then squared in
  // double. For fan_in 3, fan_out 4 and sloc 10: 12 squared times 10 gives 1440. A zero count
  // gives 0, which removes any "hk" left from an earlier run.
  const auto product = static_cast<double>(static_cast<std::uint64_t>(fan_in) * static_cast<std::uint64_t>(fan_out));
  const double hk = product * product * size_of(node);
  if (hk > 0) {
    node.attributes["hk"] = num_attr(hk);
  } else {
    node.attributes.erase("hk");
  }
}

AttributeSpec coupling_spec(ValueType type, const char* label) {
  AttributeSpec spec = AttributeSpec::make(type, label);
  spec.group = "coupling";
  return spec;
}

}  // namespace

void annotate_hk(plugin_api::Graph& graph, const FlowKinds& flow_kinds) {
  const auto& nodes = graph.nodes;
  const auto& edges = graph.edges;
  TextNumbers ids(nodes.size());
  const std::vector<std::uint32_t> node_number = node_numbers(ids, nodes);
  std::vector<bool> node_external(nodes.size());
  // Sized before endpoint_numbers adds endpoint texts that name no node, so those later numbers
  // fall outside this vector. A duplicated id is external if any node carrying it is external.
  std::vector<bool> external(ids.size(), false);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    node_external[i] = is_external(nodes[i]);
    if (node_external[i]) external[node_number[i]] = true;
  }

  Pairs out, in, external_out;
  // With no flow kinds every pair list stays empty, every count is zero, and each internal node
  // loses its "hk".
  if (!flow_kinds.empty()) {
    const std::vector<bool> flows = flow_edge_flags(edges, flow_kinds);
    const auto [source_number, target_number] = endpoint_numbers(ids, edges);
    // The bound check treats endpoints that name no node as internal.
    const auto is_external_id = [&](std::uint32_t id) { return id < external.size() && external[id]; };
    for (std::size_t i = 0; i < edges.size(); ++i) {
      if (!flows[i]) continue;
      const std::uint32_t source = source_number[i];
      const std::uint32_t target = target_number[i];
      // An edge into an external node counts only toward its source's external fan-out, even from
      // an external source. An edge out of an external node into an internal one is ignored
      // entirely.
      if (is_external_id(target)) {
        external_out.emplace_back(source, target);
      } else if (!is_external_id(source)) {
        out.emplace_back(source, target);
        // Stored reversed so that fan_in counts distinct sources per target.
        in.emplace_back(target, source);
      }
    }
  }
  // Sized by ids.size() after the endpoints were numbered, so every source and target number is a
  // valid index.
  const auto fan_in = distinct_counts(in, ids.size());
  const auto fan_out = distinct_counts(out, ids.size());
  const auto fan_out_external = distinct_counts(external_out, ids.size());

  // Each node's attributes are its own to change, so batches of nodes are annotated on the workers.
  constexpr std::size_t batch = 4096;
  workers::for_each_batch(graph.nodes.size(), batch, [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      // Nodes that share an id share one number and so get the same counts.
      if (!node_external[i]) annotate_node(graph.nodes[i], fan_in[node_number[i]], fan_out[node_number[i]],
                                           fan_out_external[node_number[i]]);
    }
  });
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

  // Given no name or short label here, so it keeps whatever AttributeSpec::make set from the
  // label.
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

  // Built without coupling_spec, so it sits in no group.
  AttributeSpec cycle = AttributeSpec::make(ValueType::Str, "Cycle");
  cycle.short_label = "Cycle";
  cycle.description = "Cycle kind this node participates in.";
  attributes.emplace("cycle", std::move(cycle));

  // The key must match the group name that coupling_spec assigns to its specs.
  specs.groups.emplace("coupling", plugin_api::AttributeGroup{"Coupling", "Internal coupling (Henry-Kafura)"});
  return specs;
}

}  // namespace quorvix::graph
