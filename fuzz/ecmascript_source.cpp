// One ECMAScript source file straight to the parser, the import extraction and the measuring. The
// first byte picks the dialect, the rest is the file's text.
#include <tree_sitter_grammars.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "measure_parsed.hpp"
#include "quorvix/plugin_javascript/imports.hpp"
#include "quorvix/plugin_javascript/resolve.hpp"
#include "reused_parser.hpp"

namespace fs = std::filesystem;
namespace js = quorvix::plugin_javascript;

namespace {

struct Dialect {
  const char* file;
  const TSLanguage* (*grammar)();
};
constexpr Dialect kDialects[] = {
    {"/fuzz/src/main.js", tree_sitter_javascript},
    {"/fuzz/src/main.jsx", tree_sitter_javascript},
    {"/fuzz/src/main.ts", tree_sitter_typescript},
    {"/fuzz/src/main.tsx", tree_sitter_tsx},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Dialect& dialect = kDialects[data[0] % std::size(kDialects)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path file = dialect.file;
  const quorvix_fuzz::TreeHandle tree = quorvix_fuzz::parse_with(dialect.grammar(), text);
  for (const js::ImportSpecifier& found : js::extract_import_specifiers(ts_tree_root_node(tree.get()), text)) {
    js::external_package(found.specifier);
    js::normalize_lexically(file.parent_path() / found.specifier);
  }
  quorvix_fuzz::measure_parsed(file, text, tree.get());
  return 0;
}
