#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvix::plugin_javascript {

struct ImportSpecifier {
  std::string specifier;  // quotes removed
  std::uint32_t line = 0;  // 1-based line where the importing statement or call starts

  bool operator==(const ImportSpecifier&) const = default;
};

// Removes every leading and trailing double quote, single quote and backtick.
std::string_view trim_quotes(std::string_view text);

// The specifiers of import and export statements and of require calls with a
// string argument, in document order.
std::vector<ImportSpecifier> extract_import_specifiers(TSNode root, std::string_view source);

}  // namespace quorvix::plugin_javascript
