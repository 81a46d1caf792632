#pragma once

#include <map>
#include <string>
#include <string_view>

#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::graph {

// Root name -> directory.
using Roots = std::map<std::string, std::string>;

// "{target}/" + remainder when `analysed_root` is a path prefix of `path`; else "{name}/" +
// remainder for the named root with the longest directory that is (ties: the name sorting
// first); else `path` unchanged. Prefixes match whole path components.
std::string relativize_path(std::string_view path, std::string_view analysed_root, const Roots& roots);

// Rewrites the ids of non-external nodes, parents, string "path" attributes, edge endpoints and
// the keys of the file paths against the roots; a "path" equal to the node's new id, or empty, is removed. Order is kept.
void relativize_graph(plugin_api::Graph& graph, std::string_view analysed_root, const Roots& roots);

}  // namespace quorvix::graph
