#pragma once

#include <string_view>

namespace quorvix::cli {

// Removes Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace quorvix::cli
