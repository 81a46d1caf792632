// A tree-sitter parser per grammar, made once for the process: making one for every input would
// cost more than parsing a small one.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace quorvix_fuzz {

using TreeHandle = std::unique_ptr<TSTree, decltype(&ts_tree_delete)>;

inline TreeHandle parse_with(const TSLanguage* language, std::string_view text) {
  static TSParser* parser = ts_parser_new();
  static const TSLanguage* current = nullptr;
  if (language != current) {
    if (!ts_parser_set_language(parser, language)) std::abort();
    current = language;
  }
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  if (tree == nullptr) std::abort();
  return TreeHandle(tree, ts_tree_delete);
}

}  // namespace quorvix_fuzz
