#pragma once

#include <cstdint>
#include <string>

namespace quorvix::complexity {

struct StrippedSource {
  std::string text;
  std::int64_t tloc = 0;  // the number of lines removed
};

// The Rust source without the lines of its test items (free functions and modules marked
// `#[test]`, `#[bench]` or a cfg that mentions test), and how many lines went. Text that is
// not UTF-8, does not parse, or holds no test item comes back unchanged.
StrippedSource strip_test_items(std::string source);

}  // namespace quorvix::complexity
