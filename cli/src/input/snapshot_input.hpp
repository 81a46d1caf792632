#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvix::cli {

// The lower-cased extension of the final path component when it is valid
// UTF-8; nothing for a name without one (".json" has none).
std::optional<std::string> input_extension(const std::filesystem::path& path);

// "htm" or "html": a report page.
bool is_page_extension(const std::optional<std::string>& extension);

// "json", "htm" or "html": a stored snapshot rather than a source tree.
bool is_snapshot_input(const std::filesystem::path& path);

}  // namespace quorvix::cli
