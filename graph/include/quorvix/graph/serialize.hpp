#pragma once

#include <functional>
#include <string>

#include "quorvix/graph/snapshot.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace quorvix::graph {

// Brings a tree into canonical order: at every depth, an object member "nodes" holding an array
// is sorted stably by compare_nodes_by_id, a member "edges" by compare_edges_by_endpoints.
void canonicalize_value(plugin_api::json::Value& value);
// Orders by the string "id" member (anything else counts as the empty text).
bool compare_nodes_by_id(const plugin_api::json::Value& left, const plugin_api::json::Value& right);
// Orders by the string members "source", "target", "kind", in that order.
bool compare_edges_by_endpoints(const plugin_api::json::Value& left, const plugin_api::json::Value& right);

enum class JsonLayout { indented, compact };

// The snapshot's stored text: its JSON object brought into canonical order (nodes by id, edges
// by endpoints, keys by bytes), then written two-space indented or compact.
std::string snapshot_to_json_text(const Snapshot& snapshot, JsonLayout layout);

// Receives a text's pieces in order.
using PieceTaker = std::function<void(std::string piece)>;

// The same text handed to `take` in pieces, in order, each as soon as it is made: most of a large
// snapshot is written on the workers, and a piece can go on to a file while later ones are made,
// where joining them would copy the whole text once more. A piece never ends inside a string.
void write_snapshot_json(const Snapshot& snapshot, JsonLayout layout, const PieceTaker& take);

// Turns a JSON text into its compact layout in place by dropping the whitespace outside strings:
// the two layouts differ in nothing else, so a snapshot written indented needs no second writing.
void compact_json_text(std::string& text);

}  // namespace quorvix::graph
