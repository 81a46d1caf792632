#pragma once

#include <string>
#include <string_view>

#include "quorvix/metrics/node.hpp"

// Reading Rust source with the pinned tree-sitter grammar: one place that knows how that
// grammar shapes items, attributes, visibility, use trees and paths.
namespace quorvix::rust_syntax {

// A syntax tree together with the text it was parsed from. The text may differ from the
// file's bytes by blanked keywords (same length, so byte offsets and lines stay true).
struct ParsedSource {
  std::string text;
  metrics::Tree tree;
};

// Parses a whole source file. Syntax the grammar does not know but Rust accepts (the
// `unsafe` of an `unsafe extern` block and the `safe` of the items inside it) is blanked
// out and the text parsed again. Throws plugin_api::Error naming the line and column of
// the first error when the tree still holds ERROR or MISSING nodes.
ParsedSource parse_rust(std::string_view source);

}  // namespace quorvix::rust_syntax
