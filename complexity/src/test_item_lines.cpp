#include <algorithm>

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

// Whether dropping the run's lines from the text drops whole items of one item list and
// nothing else: every node it touches either lies inside it, as an entry of a module's or the
// file's item list, or holds it whole.
bool cuts_out_whole_items(TSNode root, const LineRun& run) {
  metrics::Cursor cursor(root);
  TSNode node = root;
  for (;;) {
    if (ts_node_start_byte(node) >= run.start_byte || ts_node_end_byte(node) < run.end_byte) return false;
    std::optional<TSNode> holder;
    bool entries_inside = false;
    bool whole = true;
    metrics::act_on_child(cursor, node, [&](TSNode child) {
      const std::uint32_t start = ts_node_start_byte(child);
      const std::uint32_t end = ts_node_end_byte(child);
      if (end <= run.start_byte || start >= run.end_byte) return start < run.end_byte;
      if (start >= run.start_byte && end <= run.end_byte) {
        entries_inside = true;
      } else if (holder) {
        whole = false;
      } else {
        holder = child;
      }
      return whole;
    });
    if (!whole || (holder && entries_inside)) return false;
    if (!holder) return entries_inside && lists_items(node);
    node = *holder;
  }
}

}  // namespace

std::optional<metrics::LeftOutLines> test_item_lines(TSNode root, std::string_view source, const RowSpans& spans) {
  // Lines that end in a carriage return, or a last line without a feed, read otherwise once
  // lines are left out of the text.
  if (source.empty() || source.back() != '\n' || source.find('\r') != std::string_view::npos) return std::nullopt;
  if (ts_node_has_error(root)) return std::nullopt;
  std::optional<std::vector<LineRun>> runs = line_runs(source, spans);
  if (!runs) return std::nullopt;
  for (const LineRun& run : *runs) {
    if (!cuts_out_whole_items(root, run)) return std::nullopt;
  }
  return metrics::LeftOutLines(std::move(*runs));
}

}  // namespace quorvix::complexity
