/*
 * Adds one node's cognitive-complexity increments to the stats of its space and passes the node's
 * nesting counters down to its children. Each node starts from its parent's counters, or from
 * zeros at the root. The language's action for the node's kind decides the increment, and the
 * counters, changed or not, are stored in node.self so that the node's children start from them.
 * stats.booleans carries the remembered boolean operator from node to node, so a run of one
 * operator costs a single increment.
 */
#include "quorvix/metrics/metrics/cognitive.hpp"

#include "quorvix/metrics/checker.hpp"
#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

namespace {

// The level is the sum of all three counters. For example, nesting 1, depth 0 and lambda 1 give
// level 2 and an increment of 3. The call also ends any boolean sequence, and stats.nesting keeps
// the level for a later Catch.
void nest(Nesting& counters, CognitiveStats& stats) {
  const std::uint64_t level = std::uint64_t{counters.nesting} + counters.depth + counters.lambda;
  stats.structural += level + 1;
  stats.nesting = level;
  counters.nesting += 1;
  stats.booleans.active = false;
}

void count_booleans(NodeContext& node, CognitiveStats& stats) {
  act_on_child(node.cursor, node.node(), [&](TSNode child) {
    const TSSymbol kind = ts_node_symbol(child);
    // The first marked operator starts a sequence and adds one. A later operator adds one only
    // when its kind differs from the remembered one, and the remembered kind is not replaced.
    if (!node.rules.has_mark(kind, MarkBooleanOperator)) return true;
    if (stats.booleans.active) {
      if (kind != stats.booleans.kind) stats.structural += 1;
    } else {
      stats.booleans = {true, kind};
      stats.structural += 1;
    }
    return true;
  });
}

}  // namespace

void compute_cognitive(NodeContext& node, CognitiveStats& stats) {
  Nesting counters = node.parent != nullptr ? node.parent->nesting : Nesting{};
  const LanguageRules& rules = node.rules;
  switch (rules.roles(node.kind()).cognitive) {
    case CognitiveAction::None:
      break;
    case CognitiveAction::Nest:
      nest(counters, stats);
      break;
    case CognitiveAction::NestUnlessElseIf:
      if (!is_else_if(node)) nest(counters, stats);
      break;
    case CognitiveAction::Step:
      stats.structural += 1;
      break;
    case CognitiveAction::StepAndClear:
      stats.structural += 1;
      stats.booleans.active = false;
      break;
    case CognitiveAction::Clear:
      stats.booleans.active = false;
      break;
    case CognitiveAction::Not:
      stats.booleans = {true, node.kind()};
      break;
    case CognitiveAction::Booleans:
      count_booleans(node, stats);
      break;
    case CognitiveAction::Catch:
      // The increment comes from stats.nesting, the level saved by the last nest in this space,
      // not from this node's counters.
      counters.nesting += 1;
      stats.structural += stats.nesting + 1;
      break;
    case CognitiveAction::Lambda:
      counters.lambda += 1;
      break;
    case CognitiveAction::LabelledJump:
      if (ts_node_child_count(node.node()) >= 2 &&
          rules.has_mark(ts_node_symbol(ts_node_child(node.node(), 1)), MarkLabel)) {
        stats.structural += 1;
      }
      break;
    case CognitiveAction::Function:
      // A function whose parent is inside a function adds one to depth. Whether nesting and lambda
      // restart at a function is set per language.
      if (node.parent != nullptr && node.parent->inside_function_kind) counters.depth += 1;
      if (rules.function_resets_nesting()) counters.nesting = 0;
      if (rules.function_resets_lambda()) counters.lambda = 0;
      break;
    case CognitiveAction::PythonBoolean:
      // Adds the parent's lambda count unless the parent's python_boolean_before_lambda flag is
      // set, then scores the boolean operators as usual.
      if (node.parent != nullptr && !node.parent->python_boolean_before_lambda) {
        stats.structural += node.parent->python_lambdas;
      }
      count_booleans(node, stats);
      break;
  }
  node.self.nesting = counters;
}

}  // namespace quorvix::metrics
