/*
 * Derives facts that a node takes from its ancestors, and uses them to spot else-if nodes and to
 * sort function-like nodes into functions and closures. fill_ancestry reads the parent's entry, so
 * entries must be filled from the root down. function_class and is_else_if then read that parent
 * entry through NodeContext.
 */
#include "quorvix/metrics/checker.hpp"

namespace quorvix::metrics {

namespace {

// The callback returns false at the first child bearing mark. This keeps found true rather than
// letting a later child overwrite it.
bool has_child_with_mark(NodeContext& node, TSNode parent, Mark mark) {
  bool found = false;
  act_on_child(node.cursor, parent, [&](TSNode child) {
    found = node.rules.has_mark(ts_node_symbol(child), mark);
    return !found;
  });
  return found;
}

}  // namespace

void fill_ancestry(const LanguageRules& rules, PathEntry& self, const PathEntry* parent) {
  const KindRoles& roles = rules.roles(self.kind);
  const auto marked = [&](Mark mark) { return (roles.marks & mark) != 0; };
  const auto inherited = [&](bool PathEntry::*fact) { return parent != nullptr && parent->*fact; };

  // A stop kind clears the binding before its own binding mark is looked at.
  if (marked(MarkExpressionBindingStop)) {
    self.expression_bound = false;
  } else {
    self.expression_bound = marked(MarkExpressionBinding) || inherited(&PathEntry::expression_bound);
  }
  if (marked(MarkArrowBindingStop)) {
    self.arrow_bound = false;
  } else {
    self.arrow_bound = marked(MarkArrowBinding) || inherited(&PathEntry::arrow_bound);
  }
  self.inside_function_kind =
      roles.cognitive == CognitiveAction::Function || inherited(&PathEntry::inside_function_kind);
  if (marked(MarkPythonLambda)) {
    self.python_boolean_before_lambda = false;
  } else {
    self.python_boolean_before_lambda =
        marked(MarkPythonBooleanOperator) || inherited(&PathEntry::python_boolean_before_lambda);
  }
  // Counts the lambdas from the nearest stop kind down, this node included. For example,
  // expression_list, then a lambda, then a nested lambda give 0, 1 and 2.
  if (marked(MarkPythonLambdaStop)) {
    self.python_lambdas = 0;
  } else {
    self.python_lambdas = (parent != nullptr ? parent->python_lambdas : 0) + (marked(MarkPythonLambda) ? 1 : 0);
  }
}

bool is_else_if(const NodeContext& node) {
  return node.rules.has_mark(node.kind(), MarkElseIfCandidate) && node.parent != nullptr &&
         node.rules.has_mark(node.parent->kind, MarkElseClause);
}

FunctionClass function_class(NodeContext& node) {
  switch (node.rules.roles(node.kind()).function) {
    case FunctionRole::None:
      return FunctionClass::None;
    case FunctionRole::Function:
      return FunctionClass::Function;
    case FunctionRole::Closure:
      return FunctionClass::Closure;
    case FunctionRole::FunctionExpression: {
      // An expression passed as an argument sits under a stop kind, so only an identifier child
      // makes it a function.
      const bool bound = node.parent != nullptr && node.parent->expression_bound;
      const bool named = bound || has_child_with_mark(node, node.node(), MarkIdentifier);
      return named ? FunctionClass::Function : FunctionClass::Closure;
    }
    case FunctionRole::ArrowFunction: {
      if (node.parent == nullptr) return FunctionClass::Closure;
      if (node.parent->arrow_bound) return FunctionClass::Function;
      PathEntry& parent = *node.parent;
      // The property-identifier scan runs once per parent. Its answer is cached in the parent's
      // entry for any sibling arrow functions.
      if (!parent.has_property_identifier_child) {
        parent.has_property_identifier_child = has_child_with_mark(node, parent.node, MarkPropertyIdentifier);
      }
      return *parent.has_property_identifier_child ? FunctionClass::Function : FunctionClass::Closure;
    }
  }
  return FunctionClass::None;
}

}  // namespace quorvix::metrics
