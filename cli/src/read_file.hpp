#pragma once

#include <filesystem>
#include <string>

namespace quorvix::cli {

// The whole file as UTF-8 text. Throws plugin_api::Error with the operating
// system's message (a directory, a missing file) or the encoding problem.
std::string read_utf8_file(const std::filesystem::path& path);

}  // namespace quorvix::cli
