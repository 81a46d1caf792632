/*
 * Tells whether cargo's or rustup's home directory resolves to a place under the analysed root.
 * has_tool_home_inside answers yes or no. refuse_tool_homes_inside throws an error naming the
 * variable, its path and what the tool would take from there. CARGO_HOME is checked before
 * RUSTUP_HOME, and the first home found inside is the one reported.
 */
#include "quorvix/plugin_rust/tool_homes.hpp"

#include <optional>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/rust_tools.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

struct ToolHome {
  const char* variable;
  std::optional<fs::path> path;
  const char* takes;  // what the tool takes from its home
};

std::optional<ToolHome> home_inside(const fs::path& root) {
  const ToolHome homes[] = {
      {"CARGO_HOME", plugin_api::cargo_home(), "cargo would take its own configuration"},
      {"RUSTUP_HOME", plugin_api::rustup_home(), "rustup would take its settings and toolchains"},
  };
  for (const auto& home : homes) {
    // A home with no path is passed over.
    if (!home.path) continue;
    std::error_code error;
    // weakly_canonical resolves the links in the existing part of the path, so a link into root
    // counts as inside. A home that cannot be resolved is skipped rather than reported.
    fs::path real = fs::weakly_canonical(*home.path, error);
    if (!error && plugin_api::lies_under(real, root)) return home;
  }
  return std::nullopt;
}

}  // namespace

bool has_tool_home_inside(const fs::path& root) { return home_inside(root).has_value(); }

// Returns normally when neither home lies inside root; otherwise it throws plugin_api::Error.
void refuse_tool_homes_inside(const fs::path& root) {
  const std::optional<ToolHome> home = home_inside(root);
  if (!home) return;
  throw plugin_api::Error(fmt::format(
      "the Rust analysis is refused: {} ({}) lies inside the analysed tree {}, so {} from files the tree "
      "provides, and those can run programs. Set {} to a directory outside the tree (in CI, keep a cached "
      "one outside the checkout)",
      home->variable, plugin_api::text::path_text(*home->path), plugin_api::text::path_text(root), home->takes,
      home->variable));
}

}  // namespace quorvix::plugin_rust
