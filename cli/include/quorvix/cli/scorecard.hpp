#pragma once

// The console triage scorecard of `report`: principle presets ranked by their breaches, the worst
// modules with their reasons, and the command that writes the prompt for the most pressing preset.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/cli/prompt.hpp"

namespace quorvix::cli {

// Throws "unknown --preset '{}'. Known presets: {}" for an unknown `preset_id`.
std::string build_scorecard(std::string_view plugin, const graph::LevelGraph& level,
                            const std::vector<plugin_api::Preset>& presets, const std::vector<Severity>& severities,
                            std::optional<std::size_t> top, const std::optional<std::string>& preset_id);

}  // namespace quorvix::cli
