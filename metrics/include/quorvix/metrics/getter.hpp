#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quorvix/metrics/node.hpp"
#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

// Whether the node is a Halstead operator, an operand or neither.
OpType get_op_type(const NodeContext& node);

inline MetricSpaceKind get_space_kind(const LanguageRules& rules, TSSymbol kind) { return rules.roles(kind).space; }

// The name of a space-opening node as written in the source; nothing when that text is not UTF-8.
std::optional<std::string> get_func_space_name(const NodeContext& node);

}  // namespace quorvix::metrics
