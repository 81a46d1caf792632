#include "quorvix/plugin_api/grammar_error.hpp"

#include <fmt/format.h>
#include <tree_sitter/api.h>

namespace quorvix::plugin_api {

Error refused_grammar(std::uint32_t language_version) {
  return Error(fmt::format("Incompatible language version {}. Expected minimum {}, maximum {}", language_version,
                           TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION, TREE_SITTER_LANGUAGE_VERSION));
}

}  // namespace quorvix::plugin_api
