#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <tree_sitter/api.h>

#include "quorvix/complexity/strip_test_items.hpp"

// The two halves of `strip_test_items`, for a caller that has the syntax tree already.
namespace quorvix::complexity {

// 0-based first and last rows of each test item in a parsed Rust source.
using RowSpans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
RowSpans test_item_rows(TSNode root, std::string_view source);

// The source without the rows of `spans`, and how many rows went.
StrippedSource without_rows(std::string_view source, const RowSpans& spans);

}  // namespace quorvix::complexity
