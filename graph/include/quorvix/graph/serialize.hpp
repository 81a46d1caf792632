#pragma once

#include <string>

#include "quorvix/graph/snapshot.hpp"

namespace quorvix::graph {

enum class JsonLayout { indented, compact };

// The snapshot's stored text: its JSON object brought into canonical order (nodes by id, edges
// by endpoints, keys by bytes), then written two-space indented or compact.
std::string snapshot_to_json_text(const Snapshot& snapshot, JsonLayout layout);

}  // namespace quorvix::graph
