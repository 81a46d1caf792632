#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvix::cli {

class TrackedPaths;

// A directory a pull request under review may have written: a repository checkout, or a
// directory taken for one. Of a repository rooted at the caller's home or `/`, only what its
// index tracks came with the pull request (`tracked`); the rest is the caller's or the job's.
struct Checkout {
  std::filesystem::path root;
  // Null: all of it is the pull request's.
  std::shared_ptr<const TrackedPaths> tracked{};
};

// Such a directory, and how messages name it ("the checkout /w/co of the analysed tree"). Its
// links (only the tracked ones, where `tracked` is set) are held to it: none may lead out of it
// or into a `.git` in it.
struct HeldDirectory : Checkout {
  std::string name;
};

// The directories a run that analyses `tree` (a real path) holds, named, in this order: the
// repository checkout that holds the tree; the tree itself, wherever it lies; the repository
// checkout of the working directory; and where the working directory lies in no such checkout
// (a checkout made without git, whatever `.git` the tree brings) and the tree really lies in it,
// the working directory itself and the directory directly in it that holds the tree. A tree named
// through a link out of the working directory may be the caller's own link, which nothing tells
// apart. Checkouts are found as pull_request_checkout_of finds them: `/` and the caller's home are
// never held but as a repository, for what it tracks. Each root is listed once, under its first
// name.
std::vector<HeldDirectory> held_directories(const std::filesystem::path& tree, const std::filesystem::path& working);

// The same for a run that reads the snapshot file `snapshot` (its real path, if it has one): the
// working directory's checkout, or the working directory and its directory that hold the file.
std::vector<HeldDirectory> held_directories_for_snapshot(const std::optional<std::filesystem::path>& snapshot,
                                                         const std::filesystem::path& working);

// Adds the checkout that holds the configuration file, where there is one, it is not held yet and
// it is none of the caller's own directories but as a repository.
void hold_configuration_checkout(std::vector<HeldDirectory>& held, const std::optional<Checkout>& checkout);

// The held directory whose root is `root`, if any.
std::optional<HeldDirectory> held_at(const std::vector<HeldDirectory>& held, const std::filesystem::path& root);

// Whether the checkout holds the entry at `path` (a link, or a file): it lies in the checkout and,
// of a repository rooted at the caller's home or `/`, is tracked.
bool holds_entry(const Checkout& checkout, const std::filesystem::path& path);

}  // namespace quorvix::cli
