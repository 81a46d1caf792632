#pragma once

#include <string_view>

namespace quorvix::cli {

// The name of an analysed root as its last path component reads ("/" runs and "." components
// ignored), or `fallback` when there is none (the root, an empty text, a trailing "..") or it is
// not valid UTF-8.
std::string_view target_name(std::string_view target, std::string_view fallback);

}  // namespace quorvix::cli
