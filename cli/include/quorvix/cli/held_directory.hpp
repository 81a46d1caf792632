#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvix::cli {

// A directory whose files a pull request under review may have written, and how messages name it
// ("the checkout /w/co of the analysed tree"). Its links are held to it: none may lead out of it
// or into a `.git` in it.
struct HeldDirectory {
  std::filesystem::path root;
  std::string name;
};

// The directories a run that analyses `tree` (a real path) holds, named, in this order: the
// repository checkout that holds the tree; the tree itself, wherever it lies; the repository
// checkout of the working directory; and where the working directory lies in no such checkout
// (a checkout made without git, whatever `.git` the tree brings) and the tree really lies in it,
// the working directory itself and the directory directly in it that holds the tree. A tree named
// through a link out of the working directory may be the caller's own link, which nothing tells
// apart. `/` and the caller's home are never held, nor a repository rooted at either, but where
// it is the checkout of what the run reads (see own_directories). Each root is listed once, under
// its first name.
std::vector<HeldDirectory> held_directories(const std::filesystem::path& tree, const std::filesystem::path& working);

// The same for a run that reads the snapshot file `snapshot` (its real path, if it has one): the
// working directory's checkout, or the working directory and its directory that hold the file.
std::vector<HeldDirectory> held_directories_for_snapshot(const std::optional<std::filesystem::path>& snapshot,
                                                         const std::filesystem::path& working);

// Adds the checkout that holds the configuration file, where there is one, it is not held yet and
// it is none of the caller's own directories.
void hold_configuration_checkout(std::vector<HeldDirectory>& held, const std::optional<std::filesystem::path>& checkout);

// The held directory whose root is `root`, if any.
std::optional<HeldDirectory> held_at(const std::vector<HeldDirectory>& held, const std::filesystem::path& root);

}  // namespace quorvix::cli
