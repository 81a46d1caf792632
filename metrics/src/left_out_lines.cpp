/*
 * Keeps a sorted list of left-out line runs and answers two questions: whether a node starts
 * inside a run, and what a row becomes once the left-out rows above it are removed. lines_before_
 * holds, for each run, how many rows the earlier runs leave out. holds() moves forward through
 * runs_ with next_ and never goes back, so it must be called with node starts that never decrease.
 */
#include "quorvix/metrics/left_out_lines.hpp"

#include <algorithm>
#include <utility>

namespace quorvix::metrics {

LeftOutLines::LeftOutLines(std::vector<LineRun> runs) : runs_(std::move(runs)) {
  std::uint32_t lines = 0;
  for (const LineRun& run : runs_) {
    lines_before_.push_back(lines);
    lines += run.end_row - run.start_row;
  }
}

bool LeftOutLines::holds(TSNode node) {
  const std::uint32_t start = ts_node_start_byte(node);
  while (next_ < runs_.size() && runs_[next_].end_byte <= start) ++next_;
  return next_ < runs_.size() && runs_[next_].start_byte <= start;
}

std::uint32_t LeftOutLines::row(std::uint32_t row) const {
  // Of the runs that start before `row`, all but the last end before it too: runs never touch.
  const auto after = std::partition_point(runs_.begin(), runs_.end(),
                                          [&](const LineRun& run) { return run.start_row < row; });
  if (after == runs_.begin()) return row;
  const LineRun& last = *(after - 1);
  // For runs with start_row 2, end_row 4 and start_row 7, end_row 9, lines_before_ is {0, 2}. Row
  // 10 then loses 2 + min(10, 9) - 7 = 4 rows and becomes 6.
  const std::uint32_t left_out = lines_before_[static_cast<std::size_t>(after - 1 - runs_.begin())] +
                                 std::min(row, last.end_row) - last.start_row;
  return row - left_out;
}

std::uint32_t LeftOutLines::line_count() const {
  if (runs_.empty()) return 0;
  return lines_before_.back() + runs_.back().end_row - runs_.back().start_row;
}

}  // namespace quorvix::metrics
