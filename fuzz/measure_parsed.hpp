// The measuring half of the analysis, as the pipeline runs it on a file a plugin has parsed: the
// metrics walk over the plugin's own tree, then the values written onto the file's node.
#pragma once

#include <optional>
#include <vector>

#include "quorvix/complexity/annotate.hpp"
#include "quorvix/plugin_api/node.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix_fuzz {

inline void measure_parsed(const quorvix::plugin_api::ParsedFile& parsed) {
  quorvix::complexity::SharedParses shared;
  shared.measure(parsed);
  std::vector<quorvix::plugin_api::Node> nodes{{parsed.file.string(), "file", "", std::nullopt, {}}};
  quorvix::complexity::annotate(nodes, {}, shared);
}

}  // namespace quorvix_fuzz
