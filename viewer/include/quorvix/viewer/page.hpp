#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/graph/snapshot.hpp"

namespace quorvix::viewer {

// The self-contained report page: a review page for one snapshot, a diff page for two.
// A null pointer means that side has no snapshot.
std::string render_html_viewer(const graph::Snapshot* baseline, const graph::Snapshot* current);

// The same page handed to `write` in pieces, for a current snapshot already written as JSON text
// in pieces (either layout, as graph::write_snapshot_json makes them): a large snapshot is neither
// written twice nor joined into one text.
void write_html_viewer(const graph::Snapshot* baseline, std::vector<std::string> current_json,
                       const std::function<void(std::string_view)>& write);

// `<script type="application/json" id="{id}">{payload}</script>`; the payload is "null" without a snapshot.
std::string snapshot_json_block(std::string_view id, const graph::Snapshot* snapshot);

// Canonical compact JSON with every "<" written as \u003c, so no markup can appear in it.
std::string snapshot_to_canonical_json(const graph::Snapshot& snapshot);

}  // namespace quorvix::viewer
