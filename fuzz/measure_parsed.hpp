// The measuring half of the analysis, as the pipeline runs it on a file a plugin has parsed: the
// metrics walk over the plugin's own tree, then the values written onto the file's node.
#pragma once

#include <tree_sitter/api.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "quorvix/complexity/annotate.hpp"
#include "quorvix/plugin_api/node.hpp"

namespace quorvix_fuzz {

inline void measure_parsed(const std::filesystem::path& file, std::string_view bytes, const TSTree* tree) {
  quorvix::complexity::SharedParses shared;
  shared.measure({file, bytes, tree});
  std::vector<quorvix::plugin_api::Node> nodes{{file.string(), "file", "", std::nullopt, {}}};
  quorvix::complexity::annotate(nodes, {}, shared);
}

}  // namespace quorvix_fuzz
