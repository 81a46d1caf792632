#pragma once

#include <absl/container/flat_hash_set.h>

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
  absl::flat_hash_set<std::uint32_t> code_rows;
  std::uint64_t logical_lines = 0;

  // Number of distinct code rows (sloc); stays right after the rows moved into a parent.
  std::size_t code_row_count() const { return sealed_row_count ? *sealed_row_count : code_rows.size(); }
  // Span S: end − start, plus 1 unless the space is the file itself.
  double span() const;
  std::uint64_t comment_lines() const { return only_comment_lines + code_comment_lines; }

  // Called when the space is finished, before its rows are handed to the parent.
  void seal() { sealed_row_count = code_rows.size(); }

  void add_comment_lines(std::uint32_t start_row, std::uint32_t end_row);
  void mark_code_row(std::uint32_t row);

 private:
  std::optional<std::size_t> sealed_row_count;
  std::optional<std::uint32_t> last_code_row;  // most rows are marked again and again in a row
};

// `opened`: the node opened the innermost space in this step; `unit`: the node's own space
// kind is Unit.
void compute_loc(const NodeContext& node, Stats& stats, bool opened, bool unit);

// Folds a finished child's statistics into its parent; the child's row set is consumed.
void merge_stats(Stats& parent, Stats& child);

}  // namespace quorvix::metrics
