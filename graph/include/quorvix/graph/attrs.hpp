#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quorvix/plugin_api/attrs.hpp"
#include "quorvix/plugin_api/node.hpp"

namespace quorvix::graph {

// Edge kinds that count as dependency flow for cycles and coupling.
using FlowKinds = std::set<std::string>;

// The one rule by which metric values are stored: truncated toward zero to three decimals at or
// above 1 and to three significant digits below 1; integral results become Int; zero, infinite
// and undefined inputs give Int 0.
plugin_api::AttrValue num_attr(double value);

// An Int or Float value as a real; booleans and texts have none.
std::optional<double> numeric_value(const plugin_api::AttrValue& value);

// An Int or Float attribute as a real; booleans, texts and missing keys have none.
std::optional<double> numeric_attr(const plugin_api::Node& node, const std::string& key);

// Stores a positive count as Int (truncated), removes the attribute otherwise.
void set_count_attr(plugin_api::Node& node, const std::string& key, double count);

// Kind "external", or the attribute "external" holding the boolean true.
bool is_external(const plugin_api::Node& node);

// Views into the ids of `nodes`; valid while those nodes are neither changed nor moved.
std::unordered_set<std::string_view> external_node_ids(const std::vector<plugin_api::Node>& nodes);

}  // namespace quorvix::graph
