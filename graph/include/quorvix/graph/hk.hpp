#pragma once

#include "quorvix/graph/attrs.hpp"
#include "quorvix/plugin_api/level.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// Sets fan_in, fan_out, fan_out_external and the Henry-Kafura score hk on every internal node,
// counted over distinct flow-edge neighbours; zero values are removed. External nodes are left alone.
void annotate_hk(plugin_api::Graph& graph, const FlowKinds& flow_kinds);

// Descriptions of the coupling attributes and of "cycle", with their attribute group.
struct CouplingSpecs {
  plugin_api::Dictionary<plugin_api::AttributeSpec> attributes;
  plugin_api::Dictionary<plugin_api::AttributeGroup> groups;
};
CouplingSpecs coupling_specs();

}  // namespace quorvix::graph
