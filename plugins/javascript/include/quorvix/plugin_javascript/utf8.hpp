#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvix::plugin_javascript {

bool is_valid_utf8(std::string_view bytes);

// Replaces every ill-formed sequence by U+FFFD, one replacement per maximal
// ill-formed subpart, so that the same bytes always give the same text.
std::string lossy_utf8(std::string_view bytes);

// The path's bytes as text, ill-formed sequences replaced as by lossy_utf8.
std::string path_text(const std::filesystem::path& path);

}  // namespace quorvix::plugin_javascript
