#pragma once

#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvix::metrics {

// Consecutive whole lines of a text, from the start of one to the start of the line after.
struct LineRun {
  std::uint32_t start_byte = 0;
  std::uint32_t end_byte = 0;
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
};

// Lines a walk over a tree passes by as if the text had never held them: the nodes that begin
// in them are not visited, and the rows of the others are counted without them. The caller
// makes sure that every node either lies wholly inside one run or keeps its own rows outside
// all of them, and that the nodes left out would not change how the rest of the text parses.
class LeftOutLines {
 public:
  LeftOutLines() = default;
  // `runs` in ascending order, none touching another.
  explicit LeftOutLines(std::vector<LineRun> runs);

  // Whether `node` begins in a left-out line. Nodes must be asked about in document order.
  bool holds(TSNode node);

  // `row` of the text as it reads without the left-out lines.
  std::uint32_t row(std::uint32_t row) const;

  // How many lines are left out.
  std::uint32_t line_count() const;

 private:
  std::vector<LineRun> runs_;
  // Per run, the lines left out by the runs before it: every node asks for its rows, and a file
  // of many separate test functions has as many runs.
  std::vector<std::uint32_t> lines_before_;
  std::size_t next_ = 0;  // the first run that does not end before the last node asked about
};

}  // namespace quorvix::metrics
