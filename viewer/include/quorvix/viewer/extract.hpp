#pragma once

#include <optional>
#include <string_view>

#include "quorvix/graph/snapshot.hpp"

namespace quorvix::viewer {

// The snapshot embedded in a report page under the element id ("qx-current" or "qx-baseline").
// Nothing when the page holds none there; throws plugin_api::Error when the element's text is not
// a valid snapshot. The schema version is left to the caller.
std::optional<graph::Snapshot> extract_embedded_snapshot(std::string_view page, std::string_view id);

// Reads snapshot JSON straight from text: repeated keys and trailing text are errors, and every
// error names its line and column.
graph::Snapshot parse_snapshot_json(std::string_view text);

}  // namespace quorvix::viewer
