#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quorvix/metrics/node.hpp"

// Reading Rust source with the pinned tree-sitter grammar: one place that knows how that
// grammar shapes items, attributes, visibility, use trees and paths.
namespace quorvix::rust_syntax {

// A syntax tree together with the text it describes.
struct ParsedSource {
  std::string text;
  metrics::Tree tree;
  // The tree is not the grammar's tree of `text` but of a copy in which syntax the grammar
  // does not know was rewritten (same length and lines, so offsets and names read from `text`
  // stay true).
  bool mended = false;
  // When mended: the grammar's own tree of `text`, errors and all.
  std::optional<metrics::Tree> own_tree = std::nullopt;
  // The tree keeps syntax errors inside items, outside any macro's token tree: the items
  // around them are sound, but the text may not be Rust.
  bool errors_in_items = false;
};

// Parses a whole source file. Syntax that Rust accepts but the grammar does not know is
// rewritten and the text parsed again. Errors that the grammar recovers from inside one
// item are let through, so the rest of the file is still read. Throws plugin_api::Error
// naming the line and column when the text is plainly not Rust: an error in the place of an
// item, a token missing, or brackets that do not pair up.
ParsedSource parse_rust(std::string source);

}  // namespace quorvix::rust_syntax
