// One Python module straight to the parser, the import extraction with the module names an import
// may refer to, and the measuring.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "measure_parsed.hpp"
#include "quorvix/metrics/langs.hpp"
#include "quorvix/plugin_python/imports.hpp"
#include "quorvix/plugin_python/modules.hpp"

namespace py = quorvix::plugin_python;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = "/fuzz/pkg/sub/__init__.py";
  const quorvix::metrics::Tree tree = quorvix::metrics::parse_source(quorvix::metrics::LANG::Python, text);
  for (const py::ImportRecord& record : py::collect_python_imports(tree.get_root(), text)) {
    const std::string module = py::absolute_module(record.module, "pkg.sub", true);
    py::import_candidates(module, record.names);
    py::module_visibility(module);
  }
  quorvix_fuzz::measure_parsed({file, text, tree.get_root().tree});
  return 0;
}
