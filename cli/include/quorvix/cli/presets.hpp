#pragma once

// The built-in principle presets that every directory analysis stores in its snapshot.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::cli {

// One built-in definition; all texts are static.
struct PresetDef {
  std::string_view id;
  std::string_view title;
  std::string_view sort_metric;                  // node attribute key; "cycle" means cycle membership
  std::span<const std::string_view> connections; // any of "common", "in", "out"
  std::string_view slug;                         // file stem of the principle document
  std::string_view prompt;                       // lines joined by "\n", no final line feed
};

extern const std::array<PresetDef, 13> PRESET_DEFS;

// `folder` is the principle documents' folder of the plugin ("typescript", "python", "rust").
plugin_api::Preset preset_from_def(const PresetDef& def, std::string_view folder);
std::vector<plugin_api::Preset> collect_presets(std::span<const PresetDef> defs, std::string_view folder);

}  // namespace quorvix::cli
