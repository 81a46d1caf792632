#include "quorvix/metrics/left_out_lines.hpp"

#include <utility>

namespace quorvix::metrics {

LeftOutLines::LeftOutLines(std::vector<LineRun> runs) : runs_(std::move(runs)) {}

bool LeftOutLines::holds(TSNode node) {
  const std::uint32_t start = ts_node_start_byte(node);
  while (next_ < runs_.size() && runs_[next_].end_byte <= start) ++next_;
  return next_ < runs_.size() && runs_[next_].start_byte <= start;
}

std::uint32_t LeftOutLines::row(std::uint32_t row) const {
  std::uint32_t left_out = 0;
  for (const LineRun& run : runs_) {
    if (run.start_row >= row) break;
    left_out += (row < run.end_row ? row : run.end_row) - run.start_row;
  }
  return row - left_out;
}

std::uint32_t LeftOutLines::line_count() const {
  std::uint32_t lines = 0;
  for (const LineRun& run : runs_) lines += run.end_row - run.start_row;
  return lines;
}

}  // namespace quorvix::metrics
