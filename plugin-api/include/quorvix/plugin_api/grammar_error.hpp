#pragma once

#include <cstdint>

#include "quorvix/plugin_api/error.hpp"

namespace quorvix::plugin_api {

// The failure of a grammar that the tree-sitter runtime refuses, in tree-sitter's own words.
Error refused_grammar(std::uint32_t language_version);

}  // namespace quorvix::plugin_api
