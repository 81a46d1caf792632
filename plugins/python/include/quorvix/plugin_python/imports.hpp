#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::plugin_python {

struct ImportRecord {
  std::string module;               // as written, leading dots included; may be empty
  std::vector<std::string> names;   // the names a from-import takes; empty for a plain import
  std::uint32_t line = 0;           // 1-based line where the statement starts

  bool operator==(const ImportRecord&) const = default;
};

// The import and from-import statements anywhere in the tree, in document order; a
// from-import without a module name yields nothing, and texts that are not valid UTF-8
// are passed over.
std::vector<ImportRecord> collect_python_imports(TSNode root, std::string_view source);

}  // namespace quorvix::plugin_python
