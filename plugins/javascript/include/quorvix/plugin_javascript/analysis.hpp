#pragma once

#include <tree_sitter/api.h>

#include <filesystem>
#include <functional>

#include "quorvix/plugin_api/plugin.hpp"
#include "quorvix/plugin_javascript/source_files.hpp"

namespace quorvix::plugin_javascript {

// What sets one ECMAScript dialect apart: the files it collects, the extensions it
// tries when resolving, and the grammar each collected file is parsed with.
struct EcmascriptDialect {
  ExtensionList collected;
  ExtensionList resolution;
  std::function<const TSLanguage*(const std::filesystem::path& file)> grammar;
};

// The "files" graph of an ECMAScript project: a node per source file that could be
// read and parsed, a node per outside package, a "uses" edge per resolved import.
// Throws plugin_api::Error when the tree-sitter runtime refuses the grammar.
plugin_api::Graph analyze_ecmascript(const std::filesystem::path& root, const EcmascriptDialect& dialect,
                                     const plugin_api::AnalyzeOptions& options);

}  // namespace quorvix::plugin_javascript
