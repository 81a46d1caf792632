#pragma once

#include <cstdint>
#include <optional>

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

// Line statistics of one space; rows are tree-sitter's 0-based rows.
struct Stats {
  std::optional<std::uint32_t> comment_line_end;  // last row of the latest comment on rows of its own
  std::uint64_t only_comment_lines = 0;
  std::uint64_t code_comment_lines = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool unit = false;
  std::uint64_t logical_lines = 0;

  // Number of distinct code rows (sloc).
  std::uint64_t code_row_count() const { return code_rows_; }
  // Span S: end − start, plus 1 unless the space is the file itself.
  double span() const;
  std::uint64_t comment_lines() const { return only_comment_lines + code_comment_lines; }

  void add_comment_lines(std::uint32_t start_row, std::uint32_t end_row);
  void mark_code_row(std::uint32_t row);
  // Folds a finished child's code rows, all marked after this space's own so far.
  void add_code_rows_of(const Stats& child);

 private:
  // A walk visits nodes in document order, so the rows it marks never go back: a row is new
  // unless it equals the last one marked, and the space's rows need not be kept.
  std::uint64_t code_rows_ = 0;
  std::optional<std::uint32_t> first_code_row_;
  std::optional<std::uint32_t> last_code_row_;
};

// `opened`: the node opened the innermost space in this step; `unit`: the node's own space
// kind is Unit.
void compute_loc(const NodeContext& node, Stats& stats, bool opened, bool unit);

// Folds a finished child's statistics into its parent.
void merge_stats(Stats& parent, const Stats& child);

}  // namespace quorvix::metrics
