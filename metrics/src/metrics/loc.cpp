/*
 * Counts code rows, comment lines and logical lines for a space as the walk visits nodes in
 * document order. compute_loc sorts each node by the language's line class: code marks its start
 * row, and comments add their rows. A row holding both code and a comment becomes a code-comment
 * line, whichever of the two the walk meets first. The state lives in last_code_row_ and
 * comment_line_end, so calls must come in row order. merge_stats folds a closed child space into
 * its parent.
 */
#include "quorvix/metrics/metrics/loc.hpp"

#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

double Stats::span() const {
  const double rows = static_cast<double>(end) - static_cast<double>(start);
  // A unit's end row is not counted and any other space's is: rows 0 to 2 give 2 for a unit and 3
  // otherwise.
  return unit ? rows : rows + 1;
}

void Stats::add_comment_lines(std::uint32_t start_row, std::uint32_t end_row) {
  // A comment that starts on the last code row shares that row, so the row counts as code-comment
  // and only the rows below it count as comment-only.
  if (last_code_row_ == start_row) {
    code_comment_lines += 1;
    if (end_row != start_row) only_comment_lines += end_row - start_row;
  } else {
    only_comment_lines += end_row - start_row + 1;
    comment_line_end = end_row;
  }
}

void Stats::mark_code_row(std::uint32_t row) {
  if (last_code_row_ == row) return;
  code_rows_ += 1;
  if (!first_code_row_) first_code_row_ = row;
  last_code_row_ = row;
  // A comment that ended on this row was counted as comment-only; code on the same row moves that
  // row to code-comment.
  if (comment_line_end == row) {
    only_comment_lines -= 1;
    code_comment_lines += 1;
  }
}

void Stats::add_code_rows_of(const Stats& child) {
  if (child.code_rows_ == 0) return;
  // Only the child's first row can be one of ours: the last we marked before it opened.
  code_rows_ += child.code_rows_ - (last_code_row_ == child.first_code_row_ ? 1 : 0);
  if (!first_code_row_) first_code_row_ = child.first_code_row_;
  last_code_row_ = child.last_code_row_;
}

void compute_loc(const NodeContext& node, Stats& stats, bool opened, bool unit) {
  const std::uint32_t start = node.start_row_of(node.node());
  std::uint32_t end = node.end_row_of(node.node());
  if (opened) {
    stats.start = start;
    stats.end = end;
    stats.unit = unit;
  }
  switch (node.rules.roles(node.kind()).line) {
    case LineClass::Ignored:
      return;
    case LineClass::Statement:
      stats.logical_lines += 1;
      return;
    case LineClass::LineComment: {
      bool doc = false;
      act_on_child(node.cursor, node.node(), [&](TSNode child) {
        doc = node.rules.has_mark(ts_node_symbol(child), MarkDocComment);
        return !doc;
      });
      // When the comment holds a doc-comment child and spans more than one row, its last row is
      // not counted.
      if (doc && end > start) end -= 1;
      stats.add_comment_lines(start, end);
      return;
    }
    case LineClass::Comment:
      stats.add_comment_lines(start, end);
      return;
    case LineClass::DocString:
      // A docstring that stands as an expression statement counts as comment. Otherwise it is
      // code, and it marks its row only when it starts on a different row from its parent.
      if (node.parent != nullptr && node.rules.has_mark(node.parent->kind, MarkExpressionStatement)) {
        stats.add_comment_lines(start, end);
      } else if (node.parent == nullptr || node.start_row_of(node.parent->node) != start) {
        stats.mark_code_row(start);
      }
      return;
    case LineClass::Code:
      stats.mark_code_row(start);
      return;
  }
}

void merge_stats(Stats& parent, const Stats& child) {
  parent.add_code_rows_of(child);
  parent.only_comment_lines += child.only_comment_lines;
  parent.code_comment_lines += child.code_comment_lines;
  parent.logical_lines += child.logical_lines;
}

}  // namespace quorvix::metrics
