#include "quorvix/plugin_rust/rust_plugin.hpp"

#include <unordered_set>

#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_rust/cargo_metadata.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"
#include "quorvix/plugin_rust/cargo_tree_guard.hpp"
#include "quorvix/plugin_rust/tool_homes.hpp"
#include "inside_root.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

std::string_view RustPlugin::name() const { return "rust"; }

bool RustPlugin::detect(const fs::path& root, const plugin_api::AnalyzeOptions&) const {
  return plugin_api::detect_with_marker(root, "Cargo.toml");
}

std::vector<plugin_api::Level> RustPlugin::levels() const { return {rust_level()}; }

namespace {

// A member of the workspace whose package lies outside the analysed tree (a sibling of the
// analysed member crate) is analysed as any other outside package, so edges to it are kept.
void keep_members_inside(CargoMetadata& metadata, const fs::path& tree) {
  std::unordered_set<std::string> outside;
  for (const auto& package : metadata.packages) {
    if (lies_outside_tree(package.manifest_path, tree)) outside.insert(package.id);
  }
  std::erase_if(metadata.workspace_members, [&](const std::string& id) { return outside.contains(id); });
}

// The lock file is kept only while cargo runs: a file that cargo wrote is gone again at once,
// and another run on the workspace waits for no more than that.
CargoMetadata read_tree_metadata(const fs::path& root) {
  const CargoTreeFacts cargo_tree = guard_cargo_tree(root);
  const LockFileKeeper& lock_file = cargo_tree.lock;
  const fs::path manifest = root / "Cargo.toml";
  std::vector<std::string> args{"--offline"};
  for (auto& arg : lock_file.cargo_args()) args.push_back(std::move(arg));
  try {
    return read_workspace_metadata("cargo metadata --offline", manifest, args, cargo_tree.outside_strings);
  } catch (const plugin_api::Error& error) {
    throw lock_file.refused_update(error) ? cargo_stale_lock_error(manifest, lock_file.path(), error)
                                          : cargo_offline_error(manifest, error);
  }
}

}  // namespace

plugin_api::Graph RustPlugin::analyze(const fs::path& root, const std::string&,
                                      const plugin_api::AnalyzeOptions& options) const {
  CargoMetadata metadata = read_tree_metadata(root);
  keep_members_inside(metadata, real_root(root));
  ModuleGraph graph;
  package_crate_records(metadata, graph);
  build_module_graph(metadata, root, options.skip_tests, graph, options.parsed_file);
  return assemble_file_graph(graph);
}

bool RustPlugin::is_test_path(const std::string& path) const {
  std::string_view first = std::string_view(path).substr(0, path.find('/'));
  return first == "tests" || first == "benches";
}

plugin_api::ToolVersions RustPlugin::versions(const fs::path& root, const plugin_api::AnalyzeOptions&) const {
  // The analysis refuses such a tree, but this query runs beside it from the start: rustup would
  // take the toolchain that answers from the tree's own files.
  if (has_tool_home_inside(root)) return {};
  return rustc_versions();
}

std::vector<plugin_api::Preset> RustPlugin::presets(std::vector<plugin_api::Preset> defaults,
                                                    const plugin_api::AnalyzeOptions&) const {
  return rust_presets(std::move(defaults));
}

std::map<std::string, plugin_api::Thresholds> RustPlugin::thresholds() const {
  return {
      {"hk", {150000, 10000000}},
      {"sloc", {800, 3000}},
      {"fan_out", {8, 18}},
      {"items", {20, 50}},
  };
}

}  // namespace quorvix::plugin_rust
