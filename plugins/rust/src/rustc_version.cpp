/*
 * Reports the rustc version only when an executable rustc is found on PATH. It runs "rustc
 * --version" through the toolchain request and takes the second word of the output. An absent
 * rustc or a failed run gives no versions.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "quorvix/plugin_api/rust_tools.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_rust/rust_plugin.hpp"

namespace quorvix::plugin_rust {

namespace {

namespace fs = std::filesystem;

// Whether an executable file of that name lies in one of PATH's directories (an empty entry
// standing for the working directory).
bool on_path(std::string_view program) {
  // With PATH unset, nothing is run.
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    std::size_t colon = rest.find(':');
    std::string_view directory = rest.substr(0, colon);
    // Example: PATH "::/usr/bin" checks "." before "/usr/bin".
    fs::path candidate = fs::path(directory.empty() ? "." : std::string(directory)) / program;
    std::error_code error;
    // The error_code overload makes an unreadable directory count as no match instead of throwing.
    if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

plugin_api::ToolVersions rustc_versions() {
  if (!on_path("rustc")) return {};
  plugin_api::CommandOutcome outcome = plugin_api::run_command(plugin_api::toolchain_rustc_request("rustc --version", {"--version"}));
  if (!outcome.succeeded()) return {};
  std::istringstream words(plugin_api::text::to_valid_utf8(outcome.out));
  std::string word;
  std::string version = "unknown";
  // Output of the form "rustc X (...)" yields X; with fewer than two words the version stays
  // "unknown".
  if (words >> word && words >> word) version = word;
  return {{"rustc", version}};
}

}  // namespace quorvix::plugin_rust
