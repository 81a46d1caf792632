#pragma once

// tree-sitter's own types, declared as its C header does.
struct TSLanguage;
struct TSParser;

namespace quorvix::plugin_api {

// The calling thread's parser for `language`, made on first use and kept for the thread's life:
// a parser that parses many files keeps the buffers it grew instead of allocating them anew for
// each. Throws the refused_grammar error when the runtime refuses the grammar.
TSParser& thread_parser(const TSLanguage* language);

}  // namespace quorvix::plugin_api
