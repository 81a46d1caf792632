// A report page given as input or baseline: the snapshot embedded in it is found and read from
// arbitrary page text, or an Error says why not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/viewer/extract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view page(reinterpret_cast<const char*>(data), size);
  for (std::string_view id : {"qx-current", "qx-baseline"}) {
    try {
      quorvix::viewer::extract_embedded_snapshot(page, id);
    } catch (const quorvix::plugin_api::Error&) {
    }
  }
  return 0;
}
