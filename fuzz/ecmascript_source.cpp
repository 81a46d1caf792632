// One ECMAScript source file straight to the parser, the import extraction and the measuring. The
// first byte picks the dialect, the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "measure_parsed.hpp"
#include "quorvix/metrics/langs.hpp"
#include "quorvix/plugin_javascript/imports.hpp"
#include "quorvix/plugin_javascript/resolve.hpp"

namespace fs = std::filesystem;
namespace js = quorvix::plugin_javascript;
using quorvix::metrics::LANG;

namespace {

struct Dialect {
  const char* file;
  LANG grammar;
};
constexpr Dialect kDialects[] = {
    {"/fuzz/src/main.js", LANG::Javascript},
    {"/fuzz/src/main.jsx", LANG::Javascript},
    {"/fuzz/src/main.ts", LANG::Typescript},
    {"/fuzz/src/main.tsx", LANG::Tsx},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Dialect& dialect = kDialects[data[0] % std::size(kDialects)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path file = dialect.file;
  const quorvix::metrics::Tree tree = quorvix::metrics::parse_source(dialect.grammar, text);
  for (const js::ImportSpecifier& found : js::extract_import_specifiers(tree.get_root(), text)) {
    js::external_package(found.specifier);
    js::normalize_lexically(file.parent_path() / found.specifier);
  }
  quorvix_fuzz::measure_parsed({file, text, tree.get_root().tree});
  return 0;
}
