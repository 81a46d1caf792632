#include "quorvix/metrics/spaces.hpp"
#include "quorvix/plugin_api/text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "quorvix/metrics/checker.hpp"
#include "quorvix/metrics/getter.hpp"

namespace quorvix::metrics {

MetricSpace::~MetricSpace() {
  std::vector<std::vector<MetricSpace>> pending;
  pending.push_back(std::move(spaces));
  while (!pending.empty()) {
    std::vector<MetricSpace> batch = std::move(pending.back());
    pending.pop_back();
    for (MetricSpace& space : batch) {
      if (!space.spaces.empty()) pending.push_back(std::move(space.spaces));
    }
  }
}

namespace {

struct OpenSpace {
  MetricSpace space;
  HalsteadTally halstead;
  std::uint64_t opened_at = 0;  // the walk step of the node that opened it
};

std::optional<std::string> collapse_whitespace(std::optional<std::string> name) {
  if (!name) return name;
  std::string collapsed;
  bool gap = false;
  for (char c : *name) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      gap = true;
      continue;
    }
    if (gap && !collapsed.empty()) collapsed += ' ';
    gap = false;
    collapsed += c;
  }
  return collapsed;
}

OpenSpace open_space(const NodeContext& node, MetricSpaceKind kind, std::uint64_t step) {
  OpenSpace open;
  open.opened_at = step;
  MetricSpace& space = open.space;
  space.kind = kind;
  if (kind == MetricSpaceKind::Unit) {
    if (ts_node_child_count(node.node()) != 0) {
      space.start_line = node.start_row_of(node.node()) + 1;
      space.end_line = node.end_row_of(node.node());
    }
  } else {
    space.start_line = node.start_row_of(node.node()) + 1;
    space.end_line = node.end_row_of(node.node()) + 1;
  }
  space.name = collapse_whitespace(get_func_space_name(node));
  return open;
}

// Calls `visit(summed of into, own of from, summed of from)` for every counter that nested
// spaces add up, so finishing a space and folding it into its parent name the same counters.
template <typename Visit>
void for_each_counter(CodeMetrics& into, const CodeMetrics& from, Visit&& visit) {
  visit(into.cognitive.structural_sum, from.cognitive.structural, from.cognitive.structural_sum);
  visit(into.cyclomatic.sum, from.cyclomatic.own, from.cyclomatic.sum);
  visit(into.exits.sum, from.exits.own, from.exits.sum);
  visit(into.args.function_args_sum, from.args.function_args, from.args.function_args_sum);
  visit(into.args.closure_args_sum, from.args.closure_args, from.args.closure_args_sum);
  visit(into.functions.functions_sum, from.functions.functions, from.functions.functions_sum);
  visit(into.functions.closures_sum, from.functions.closures, from.functions.closures_sum);
}

void finish(OpenSpace& open) {
  CodeMetrics& metrics = open.space.metrics;
  for_each_counter(metrics, metrics, [](auto& sum, const auto& own, const auto&) { sum += own; });

  metrics.halstead = halstead_counts(open.halstead);
  const HalsteadCounts& counts = metrics.halstead;
  MaintainabilityInputs& mi = metrics.mi;
  mi.length = static_cast<double>(counts.operands + counts.operators);
  mi.vocabulary = static_cast<double>(counts.distinct_operands + counts.distinct_operators);
  mi.volume = mi.length * std::log2(mi.vocabulary);
  mi.cyclomatic = metrics.cyclomatic.sum;
  mi.span = metrics.loc.span();
  mi.comment_ratio = static_cast<double>(metrics.loc.comment_lines()) / mi.span;
}

void fold_into_parent(OpenSpace& child, OpenSpace& parent) {
  parent.halstead.add(child.halstead);
  CodeMetrics& into = parent.space.metrics;
  for_each_counter(into, child.space.metrics, [](auto& sum, const auto&, const auto& child_sum) { sum += child_sum; });
  merge_stats(into.loc, child.space.metrics.loc);
  parent.space.spaces.push_back(std::move(child.space));
}

// Closes up to `count` spaces, never the outermost one: that is finished once, after the walk,
// so that its own values are folded into its sums exactly once.
void close_spaces(std::vector<OpenSpace>& open, std::size_t count) {
  for (; count > 0 && open.size() > 1; --count) {
    OpenSpace child = std::move(open.back());
    open.pop_back();
    finish(child);
    fold_into_parent(child, open.back());
  }
}

// The innermost open space that was already open at walk step `step`, so holds that step's node.
// The outermost space is open from before any step counted.
OpenSpace& holder_of(std::vector<OpenSpace>& open, std::uint64_t step) {
  const auto after = std::upper_bound(open.begin(), open.end(), step,
                                      [](std::uint64_t at, const OpenSpace& space) { return at < space.opened_at; });
  return *(after - 1);
}

// A cursor's walk in document order that counts the children of each node it enters, so that
// the cursor is never sent to look for a child of a leaf or a sibling after a last child: a
// search that finds nothing costs it as much as one that finds a node.
class TreeWalk {
 public:
  explicit TreeWalk(TSNode root) : cursor_(root) {}

  TSNode node() const { return cursor_.node(); }
  std::uint32_t depth() const { return static_cast<std::uint32_t>(siblings_after_.size()); }

  // To the first child of `node`, the walk's node; false when it has none.
  bool enter(TSNode node) {
    const std::uint32_t children = ts_node_child_count(node);
    if (children == 0 || !cursor_.goto_first_child()) return false;
    siblings_after_.push_back(children - 1);
    return true;
  }

  // Past the subtree of the walk's node: to its next sibling, else to the next sibling of the
  // nearest ancestor that has one; false when the walk is over. The cursor never leaves the
  // subtree it was made on.
  bool pass() {
    while (!siblings_after_.empty()) {
      if (siblings_after_.back() > 0 && cursor_.goto_next_sibling()) {
        --siblings_after_.back();
        return true;
      }
      siblings_after_.pop_back();
      cursor_.goto_parent();
    }
    return false;
  }

 private:
  Cursor cursor_;
  std::vector<std::uint32_t> siblings_after_;  // per depth below the root
};

}  // namespace

std::optional<MetricSpace> measure_spaces(const LanguageRules& rules, TSNode root, std::string_view source,
                                          std::string_view path, LeftOutLines left_out) {
  // A cursor walks the tree in document order, so that memory follows the depth of the tree and
  // not the width of its widest node: a long array literal has millions of children.
  TreeWalk walk(root);
  std::vector<std::uint32_t> child_levels;  // per depth: spaces open for that node's children
  std::vector<PathEntry> ancestors;
  std::vector<OpenSpace> open;
  Cursor cursor(root);
  std::uint32_t last_level = 0;
  HalsteadMemory halstead(rules.language());

  for (std::uint64_t step = 0;; ++step) {
    const TSNode current = walk.node();
    const std::uint32_t depth = walk.depth();
    if (depth != 0 && left_out.holds(current)) {
      if (!walk.pass()) break;
      continue;
    }
    const std::uint32_t level = depth == 0 ? 0 : child_levels[depth - 1];
    if (level < last_level) {
      close_spaces(open, last_level - level);
      last_level = level;
    }

    ancestors.resize(depth);
    PathEntry& self = ancestors.emplace_back();
    self.node = current;
    self.kind = ts_node_symbol(current);
    PathEntry* parent = ancestors.size() > 1 ? &ancestors[ancestors.size() - 2] : nullptr;
    fill_ancestry(rules, self, parent);
    NodeContext node{rules, source, cursor, self, parent, left_out};

    const FunctionClass function = function_class(node);
    const MetricSpaceKind space_kind = get_space_kind(rules, self.kind);
    const bool opens = function == FunctionClass::Function || space_kind != MetricSpaceKind::None;
    std::uint32_t child_level = level;
    if (opens) {
      open.push_back(open_space(node, space_kind, step));
      last_level = level + 1;
      child_level = last_level;
    }

    if (!open.empty()) {
      OpenSpace& space = open.back();
      CodeMetrics& metrics = space.space.metrics;
      compute_cognitive(node, metrics.cognitive);
      compute_cyclomatic(node, metrics.cyclomatic);
      const HalsteadSighting sighting = halstead.see(node, step);
      count_sighting(sighting, space.halstead,
                     sighting.previous_step ? &holder_of(open, *sighting.previous_step).halstead : nullptr);
      compute_loc(node, metrics.loc, opens, space_kind == MetricSpaceKind::Unit);
      compute_function_count(function, metrics.functions);
      compute_arg_count(node, function, metrics.args);
      compute_exit(node, metrics.exits);
    }

    child_levels.resize(depth);
    child_levels.push_back(child_level);
    if (!walk.enter(current) && !walk.pass()) break;
  }

  close_spaces(open, open.size());
  if (open.empty()) return std::nullopt;
  finish(open.back());
  MetricSpace root_space = std::move(open.back().space);
  root_space.name = plugin_api::text::is_valid_utf8(path) ? std::optional<std::string>(path) : std::nullopt;
  return root_space;
}

}  // namespace quorvix::metrics
