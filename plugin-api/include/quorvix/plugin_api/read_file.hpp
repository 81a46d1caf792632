#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "quorvix/plugin_api/error.hpp"

namespace quorvix::plugin_api {

// Size caps for files read whole from a tree nobody vouches for: generous for
// real files, but a link to /dev/zero or a runaway file ends in an error
// instead of exhausting memory.
inline constexpr std::uint64_t kConfigFileLimit = std::uint64_t{16} << 20;    // quorvix.toml, Cargo.toml
inline constexpr std::uint64_t kSnapshotFileLimit = std::uint64_t{1} << 30;  // snapshots and report pages
// tree-sitter addresses text with 32-bit offsets; a longer source file is left out.
inline constexpr std::uint64_t kSourceFileLimit = UINT32_MAX;

// The operating system's message for an error number, as "{text} (os error {n})".
Error os_error(int code);

// The whole file as bytes, at most `max_bytes` of them. The file is opened
// without blocking and must be a regular file (or the null device), so a FIFO or a device named
// in its place fails at once. Throws Error with the operating system's
// message, "not a regular file" or "file is larger than the {size} limit";
// like the system's messages they leave naming the file to the caller's context.
std::string read_file_bytes(const std::filesystem::path& path,
                            std::optional<std::uint64_t> max_bytes = std::nullopt);

// The same, and the bytes must be valid UTF-8.
std::string read_utf8_file(const std::filesystem::path& path,
                           std::optional<std::uint64_t> max_bytes = std::nullopt);

// The real path of `file` (links followed) when it lies inside `directory`; nothing when it leads
// outside, or when either cannot be resolved. Whatever quorvix finds in a tree on its own is read
// only from there: a link in the tree could name any file of the machine, and a reader's error
// may quote what it read.
std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& file,
                                                    const std::filesystem::path& directory);

// Whether the real path `real` is `directory` (a canonical path) or lies below it.
bool lies_under(const std::filesystem::path& real, const std::filesystem::path& directory);

// The whole file, or nothing when read_file_bytes would fail: for source
// files, which are left out of the analysis when they cannot be read.
std::optional<std::string> read_file_if_regular(const std::filesystem::path& path,
                                                std::optional<std::uint64_t> max_bytes = std::nullopt);

}  // namespace quorvix::plugin_api
