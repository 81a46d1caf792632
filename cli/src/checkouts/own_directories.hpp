#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "quorvix/cli/held_directory.hpp"

namespace quorvix::cli {

// `/` and the caller's home directory ($HOME, where it names an absolute directory), as written
// and as real paths. They are the caller's own: never held as such.
std::vector<std::filesystem::path> own_directories();

bool is_own_directory(const std::filesystem::path& directory);

// The repository checkout that holds `place`, as a pull request may have written it. A repository
// rooted at one of the caller's own directories (a CI job's workspace that is also HOME, or a home
// kept in git for its dotfiles) is the checkout of what it tracks, and of the directories that
// hold tracked entries; the rest of it is judged as though that repository were not there: a
// project or download in it without a `.git` of its own is in no checkout.
std::optional<Checkout> pull_request_checkout_of(const std::filesystem::path& place);

}  // namespace quorvix::cli
