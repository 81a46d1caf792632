#pragma once

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_rust {

// The Rust plugin: a cargo workspace's module files and the crates they depend on.
class RustPlugin final : public plugin_api::LanguagePlugin {
 public:
  std::string_view name() const override;
  bool detect(const std::filesystem::path& root, const plugin_api::AnalyzeOptions& options) const override;
  std::vector<plugin_api::Level> levels() const override;
  plugin_api::Graph analyze(const std::filesystem::path& root, const std::string& level,
                            const plugin_api::AnalyzeOptions& options) const override;
  bool is_test_path(const std::string& path) const override;
  plugin_api::ToolVersions versions(const std::filesystem::path& root,
                                    const plugin_api::AnalyzeOptions& options) const override;
  std::vector<plugin_api::Preset> presets(std::vector<plugin_api::Preset> defaults,
                                          const plugin_api::AnalyzeOptions& options) const override;
  std::map<std::string, plugin_api::Thresholds> thresholds() const override;
};

// The level "files" with the four Rust edge kinds, grouped by crate.
plugin_api::Level rust_level();

// The defaults followed by the four Rust review presets, linked beside the first default's document.
std::vector<plugin_api::Preset> rust_presets(std::vector<plugin_api::Preset> defaults);

// ("rustc", version) from `rustc --version` output, or nothing when rustc is missing or fails.
plugin_api::ToolVersions rustc_versions();

}  // namespace quorvix::plugin_rust
