#pragma once

#include "quorvix/metrics/node.hpp"
#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

// Derives the ancestor facts of a freshly visited node from its parent's entry.
void fill_ancestry(const LanguageRules& rules, PathEntry& self, const PathEntry* parent);

// An if that is the branch of an else clause.
bool is_else_if(const NodeContext& node);

// Punctuation (and Rust attribute items) among the children of a parameter list.
inline bool is_non_arg(const LanguageRules& rules, TSSymbol kind) { return rules.roles(kind).non_arg; }

inline bool is_func_space(const LanguageRules& rules, TSSymbol kind) {
  return rules.roles(kind).space != MetricSpaceKind::None;
}

enum class FunctionClass { None, Function, Closure };

// Whether the node is a function, a closure or neither; `is_func` and `is_closure` in one look.
FunctionClass function_class(NodeContext& node);

inline bool is_func(NodeContext& node) { return function_class(node) == FunctionClass::Function; }
inline bool is_closure(NodeContext& node) { return function_class(node) == FunctionClass::Closure; }

}  // namespace quorvix::metrics
