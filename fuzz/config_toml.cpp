// A tree's own quorvix.toml, and the Cargo.toml that may carry the configuration instead.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/schema.hpp"
#include "quorvix/cli/config.hpp"
#include "quorvix/plugin_api/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    quorvix::cli::parse_config(text);
  } catch (const quorvix::plugin_api::Error&) {
  }
  try {
    quorvix::cli::parse_cargo_manifest(text);
  } catch (const quorvix::plugin_api::Error&) {
  }
  return 0;
}
