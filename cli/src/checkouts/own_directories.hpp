#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace quorvix::cli {

// Names what the run reads (the analysed directory or the snapshot file, as given on the command
// line). The checkout that holds it, found on that path and on its real path, is the pull
// request's wherever it lies: a CI job that sets HOME to its workspace checks the pull request out
// into the home. Called once, before the first directory is judged.
void set_run_input(const std::filesystem::path& input);

// `/` and the caller's home directory ($HOME, where it names an absolute directory), as written
// and as real paths, but for one that is the root of the run input's checkout. They are the
// caller's own: never held, and a git repository rooted at one of them (a home kept in git for
// its dotfiles) is no checkout.
std::vector<std::filesystem::path> own_directories();

bool is_own_directory(const std::filesystem::path& directory);

// The repository checkout that holds `place`, passing over the caller's own directories.
std::optional<std::filesystem::path> pull_request_checkout_of(const std::filesystem::path& place);

}  // namespace quorvix::cli
