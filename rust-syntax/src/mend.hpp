#pragma once

#include <string>

#include <tree_sitter/api.h>

namespace quorvix::rust_syntax {

// Rewrites, in `text`, the syntax that Rust accepts but the pinned grammar reads as an error,
// as `root` (the tree of `text`) shows it. Every rewrite keeps the text's length and line
// breaks, so offsets and lines in a tree of the result are those of the original, and names
// read at a node's offsets from the original text are spelled as written. Returns whether
// anything was rewritten.
bool mend_unknown_syntax(TSNode root, std::string& text);

}  // namespace quorvix::rust_syntax
