#pragma once

#include <filesystem>
#include <optional>
#include <span>

namespace quorvix::plugin_api {

// The checkout that holds the analysed tree `tree` (a real path): the nearest directory at or
// above it that holds a `.git` git takes as a repository (a directory, a link to one, or the file
// of a worktree naming one); a submodule's, or a worktree's within its own repository, is that
// repository's. Else the tree itself. A repository whose root is one of `passed_over` counts as
// none; a submodule or worktree of it below stays a checkout of its own. All of it may come from
// the pull request under review, not only the tree: a CI that measures one member of a monorepo
// checks out the whole repository, and a submodule's files come with the superproject's.
std::filesystem::path checkout_of(const std::filesystem::path& tree,
                                  std::span<const std::filesystem::path> passed_over = {});

// The same, but nothing where no directory at or above the tree holds a `.git`.
std::optional<std::filesystem::path> repository_checkout_of(const std::filesystem::path& tree,
                                                            std::span<const std::filesystem::path> passed_over = {});

// Whether a part of `path` is `.git`, where git keeps a repository: none of it is the tree's.
bool has_git_component(const std::filesystem::path& path);

}  // namespace quorvix::plugin_api
