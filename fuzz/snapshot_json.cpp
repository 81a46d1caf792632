// Snapshot files are read back by `check --baseline` and by snapshot inputs: any bytes must end in
// a snapshot or an Error. A snapshot that was read must also be written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quorvix/graph/snapshot.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace json = quorvix::plugin_api::json;
namespace graph = quorvix::graph;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  graph::Snapshot snapshot;
  try {
    snapshot = graph::snapshot_from_value(json::parse({reinterpret_cast<const char*>(data), size}));
  } catch (const quorvix::plugin_api::Error&) {
    return 0;
  }
  std::string written = json::write_indented(graph::snapshot_to_value(snapshot));
  try {
    graph::snapshot_from_value(json::parse(written));
  } catch (const quorvix::plugin_api::Error&) {
    std::abort();  // what this program writes, it must read
  }
  return 0;
}
