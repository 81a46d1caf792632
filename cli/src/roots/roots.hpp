#pragma once

#include <filesystem>
#include <vector>

#include "quorvix/graph/relativize.hpp"
#include "quorvix/plugin_api/node.hpp"

namespace quorvix::cli {

// The directories that node ids are written relative to: the analysed root
// ("target") and, when present, cargo's home and registry sources and the
// Rust toolchain's home and standard-library sources. Never fails.
graph::Roots collect_roots(const std::filesystem::path& root);

// Drops every root but "target" that no node id or text "path" attribute mentions.
void prune_roots(const std::vector<plugin_api::Node>& nodes, graph::Roots& roots);

}  // namespace quorvix::cli
