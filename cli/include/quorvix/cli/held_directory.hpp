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

// The directories a run holds, named, in this order: the repository checkout that holds the
// analysed tree; the tree itself; the repository checkout of the working directory; and where the
// working directory lies in no such checkout, itself when the analysed tree really lies in it (a
// checkout made without git, whatever `.git` the tree brings; a tree named through a link out of
// it may be the caller's own home's link, which nothing tells apart). `tree` is the real analysed
// directory, absent for a snapshot input. Each root is listed once, under its first name.
std::vector<HeldDirectory> held_directories(const std::optional<std::filesystem::path>& tree,
                                            const std::filesystem::path& working);

// Adds the checkout that holds the configuration file, where there is one and it is not held yet.
void hold_configuration_checkout(std::vector<HeldDirectory>& held, const std::optional<std::filesystem::path>& checkout);

// The held directory whose root is `root`, if any.
std::optional<HeldDirectory> held_at(const std::vector<HeldDirectory>& held, const std::filesystem::path& root);

}  // namespace quorvix::cli
