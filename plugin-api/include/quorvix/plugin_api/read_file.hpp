#pragma once

#include <filesystem>
#include <string>

#include "quorvix/plugin_api/error.hpp"

namespace quorvix::plugin_api {

// The operating system's message for an error number, as "{text} (os error {n})".
Error os_error(int code);

// The whole file as bytes. Throws Error with the operating
// system's message.
std::string read_file_bytes(const std::filesystem::path& path);

// The whole file as UTF-8 text. Throws Error with the operating
// system's message (a directory, a missing file) or the encoding problem.
std::string read_utf8_file(const std::filesystem::path& path);

}  // namespace quorvix::plugin_api
