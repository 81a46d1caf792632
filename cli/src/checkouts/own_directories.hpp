#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace quorvix::cli {

// `/` and the caller's home directory ($HOME, where it names an absolute directory), as written
// and as real paths. No CI checks a pull request out into either, so they are the caller's own:
// never held, and a git repository rooted at one of them (a home kept in git for its dotfiles) is
// no checkout.
std::vector<std::filesystem::path> own_directories();

bool is_own_directory(const std::filesystem::path& directory);

// The repository checkout that holds `place`, passing over the caller's own directories.
std::optional<std::filesystem::path> pull_request_checkout_of(const std::filesystem::path& place);

}  // namespace quorvix::cli
