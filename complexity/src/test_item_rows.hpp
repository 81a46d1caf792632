#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <tree_sitter/api.h>

#include "quorvix/complexity/strip_test_items.hpp"
#include "quorvix/metrics/left_out_lines.hpp"

// The two halves of `strip_test_items`, for a caller that has the syntax tree already, and a
// way to measure that tree as if the test items were not in it.
namespace quorvix::complexity {

// 0-based first and last rows of each test item in a parsed Rust source.
using RowSpans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
RowSpans test_item_rows(TSNode root, std::string_view source);

// The source without the rows of `spans`, and how many rows went.
StrippedSource without_rows(std::string_view source, const RowSpans& spans);

// The rows of `spans` as lines the tree of `source` can be measured without, when that reads
// exactly as the tree of `without_rows` would: the lines are whole items of item lists, and
// leaving them out changes no other line. Nothing otherwise.
std::optional<metrics::LeftOutLines> test_item_lines(TSNode root, std::string_view source, const RowSpans& spans);

}  // namespace quorvix::complexity
