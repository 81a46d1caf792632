#include <algorithm>
#include <span>

#include "quorvix/metrics/node.hpp"
#include "test_item_rows.hpp"

namespace quorvix::complexity {

namespace {

using metrics::LineRun;

bool lists_items(TSNode node) {
  return metrics::kind_is(node, "source_file") || metrics::kind_is(node, "declaration_list");
}

// The spans as runs of whole lines, touching ones joined; nothing when a span reaches past the
// last line feed.
std::optional<std::vector<LineRun>> line_runs(std::string_view source, RowSpans spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<LineRun> runs;
  std::uint32_t row = 0;
  std::size_t line_start = 0;  // of `row`
  // The byte where `wanted` starts, walking on from the last row asked for.
  auto start_of_row = [&](std::uint32_t wanted) -> std::optional<std::uint32_t> {
    for (; row < wanted; ++row) {
      const std::size_t feed = source.find('\n', line_start);
      if (feed == std::string_view::npos) return std::nullopt;
      line_start = feed + 1;
    }
    if (line_start >= source.size()) return std::nullopt;
    return static_cast<std::uint32_t>(line_start);
  };
  for (const auto& [first, last] : spans) {
    if (!runs.empty() && first <= runs.back().end_row) {
      if (last < runs.back().end_row) continue;
    } else {
      const std::optional<std::uint32_t> start = start_of_row(first);
      if (!start) return std::nullopt;
      runs.push_back({*start, 0, first, 0});
    }
    const std::optional<std::uint32_t> last_start = start_of_row(last);
    if (!last_start) return std::nullopt;
    runs.back().end_byte = static_cast<std::uint32_t>(source.find('\n', *last_start) + 1);
    runs.back().end_row = last + 1;
  }
  return runs;
}

// How one run of lines meets the children of a node.
struct RunMeeting {
  bool entries_inside = false;  // some children lie wholly inside it
  std::optional<TSNode> holder;  // the one child that reaches outside it
  bool whole = true;             // false once a second child reaches outside it
};

// Whether dropping the lines of `runs` (ascending, none touching) from the text drops whole
// items of item lists and nothing else: every node a run touches either lies inside it, as an
// entry of a module's or the file's item list, or holds it whole. The children of each node on
// the way down are gone through once for all the runs they hold, since a file can hold
// thousands of separate test items.
bool cuts_out_whole_items(metrics::Cursor& cursor, TSNode node, std::span<const LineRun> runs) {
  for (const LineRun& run : runs) {
    if (ts_node_start_byte(node) >= run.start_byte || ts_node_end_byte(node) < run.end_byte) return false;
  }
  std::vector<RunMeeting> meetings(runs.size());
  std::size_t open = 0;  // the first run that a later child may still meet
  metrics::act_on_child(cursor, node, [&](TSNode child) {
    const std::uint32_t start = ts_node_start_byte(child);
    const std::uint32_t end = ts_node_end_byte(child);
    for (std::size_t i = open; i < runs.size() && runs[i].start_byte < end; ++i) {
      if (runs[i].end_byte <= start) continue;
      RunMeeting& meeting = meetings[i];
      if (start >= runs[i].start_byte && end <= runs[i].end_byte) {
        meeting.entries_inside = true;
      } else if (meeting.holder) {
        meeting.whole = false;
      } else {
        meeting.holder = child;
      }
    }
    while (open < runs.size() && runs[open].end_byte <= end) ++open;
    return open < runs.size();
  });
  for (std::size_t i = 0; i < runs.size();) {
    const RunMeeting& meeting = meetings[i];
    if (!meeting.whole || (meeting.holder && meeting.entries_inside)) return false;
    if (!meeting.holder) {
      if (!meeting.entries_inside || !lists_items(node)) return false;
      ++i;
      continue;
    }
    // The runs that the same child holds are followed into it together.
    std::size_t last = i + 1;
    while (last < runs.size() && meetings[last].holder && ts_node_eq(*meetings[last].holder, *meeting.holder)) ++last;
    if (!cuts_out_whole_items(cursor, *meeting.holder, runs.subspan(i, last - i))) return false;
    i = last;
  }
  return true;
}

}  // namespace

std::optional<metrics::LeftOutLines> test_item_lines(TSNode root, std::string_view source, const RowSpans& spans) {
  // Lines that end in a carriage return, or a last line without a feed, read otherwise once
  // lines are left out of the text.
  if (source.empty() || source.back() != '\n' || source.find('\r') != std::string_view::npos) return std::nullopt;
  if (ts_node_has_error(root)) return std::nullopt;
  std::optional<std::vector<LineRun>> runs = line_runs(source, spans);
  if (!runs) return std::nullopt;
  metrics::Cursor cursor(root);
  if (!cuts_out_whole_items(cursor, root, *runs)) return std::nullopt;
  return metrics::LeftOutLines(std::move(*runs));
}

}  // namespace quorvix::complexity
