#include "roots/roots.hpp"

#include <cstdlib>
#include <iterator>
#include <string_view>

#include "quorvix/plugin_api/rust_tools.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_rust/tool_homes.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::cli {

namespace {

// How cargo's source directory of the public crate registry begins: the host
// name of that registry's index.
constexpr std::string_view kRegistryPrefix = "index.crates.io";

// A variable that is unset or not valid UTF-8 counts as absent.
std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !plugin_api::text::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// The first entry of cargo's registry source directory named after the public registry.
std::optional<std::string> registry_source_dir(const std::string& cargo_home) {
  std::string listed = cargo_home + "/registry/src";
  std::error_code error;
  std::filesystem::directory_iterator entries(listed, error);
  if (error) return std::nullopt;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    std::string name = plugin_api::text::path_text(it->path().filename());
    if (name.starts_with(kRegistryPrefix)) return listed + "/" + name;
  }
  return std::nullopt;
}

std::optional<std::string> rust_library_sources() {
  const plugin_api::CommandOutcome& outcome = plugin_api::rustc_sysroot_run();
  if (!outcome.succeeded()) return std::nullopt;
  std::string output = plugin_api::text::to_valid_utf8(outcome.out);
  std::string sysroot(plugin_api::text::trim_unicode_space(output));
  std::string library = sysroot + "/lib/rustlib/src/rust/library";
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::status(library, error))) return std::nullopt;
  return library;
}

}  // namespace

graph::Roots collect_roots(const std::filesystem::path& root) {
  std::string home = env_text("HOME").value_or("");
  std::string cargo_home = env_text("CARGO_HOME").value_or(home + "/.cargo");
  std::string rustup_home = env_text("RUSTUP_HOME").value_or(home + "/.rustup");

  graph::Roots roots;
  if (!cargo_home.empty()) {
    if (auto registry = registry_source_dir(cargo_home)) roots["registry"] = *registry;
    roots["cargo"] = cargo_home;
  }
  if (!rustup_home.empty()) {
    // With rustup's or cargo's home inside the tree, the rustc that answers would be the tree's.
    if (!plugin_rust::has_tool_home_inside(root)) {
      if (auto library = rust_library_sources()) roots["rust-src"] = *library;
    }
    roots["rustup"] = rustup_home;
  }
  roots["target"] = plugin_api::text::path_text(root);
  return roots;
}

void prune_roots(const std::vector<plugin_api::Node>& nodes, graph::Roots& roots) {
  std::vector<std::string> placeholders;
  for (const auto& entry : roots) placeholders.push_back("{" + entry.first + "}");
  // Batches of nodes are searched on the workers; a root is used when any batch uses it.
  std::vector<bool> used(placeholders.size(), false);
  constexpr std::size_t batch = 4096;
  workers::map_batches_in_order(
      nodes.size(), batch,
      [&](std::size_t first, std::size_t end) {
        std::vector<bool> found(placeholders.size(), false);
        for (std::size_t i = first; i < end; ++i) {
          const plugin_api::Node& node = nodes[i];
          std::string_view path;
          if (auto attribute = node.attributes.find("path"); attribute != node.attributes.end()) {
            if (const auto* text = std::get_if<std::string>(&attribute->second)) path = *text;
          }
          for (std::size_t root = 0; root < placeholders.size(); ++root) {
            if (node.id.find(placeholders[root]) != std::string::npos ||
                path.find(placeholders[root]) != std::string_view::npos) {
              found[root] = true;
            }
          }
        }
        return found;
      },
      [&](std::size_t, const std::vector<bool>& found) {
        for (std::size_t root = 0; root < used.size(); ++root) used[root] = used[root] || found[root];
      });
  std::size_t root = 0;
  for (auto entry = roots.begin(); entry != roots.end(); ++root) {
    entry = used[root] || entry->first == "target" ? std::next(entry) : roots.erase(entry);
  }
}

}  // namespace quorvix::cli
