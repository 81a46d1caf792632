#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvix::cli {

// As many links as the system follows in one path.
inline constexpr int kMostLinks = 40;

// The text of the link, or none when the path is no link (or nothing) that can be read.
std::optional<std::string> link_text(const std::filesystem::path& path);

}  // namespace quorvix::cli
