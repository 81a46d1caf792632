#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/cli/held_directory.hpp"

namespace quorvix::cli {

// Told of each link that a path's own parts (not a link's text) go through: the path as far as
// the link, the link's own text, and where it leads in the end.
using LinkSeen = std::function<void(const std::filesystem::path& link, const std::string& text,
                                    const std::filesystem::path& leads_to)>;

// Follows paths as the system follows them, each link and `..` in turn, without creating
// anything, and holds every directory a pull request may control to itself: the directories
// given, and the repository checkout that holds each link on the way, whichever it is but a
// repository rooted at one of the caller's own directories (own_directories). Refused, with
// plugin_api::Error naming the link and its own text (not where it leads in the end, which may
// pass through links of the machine that are nobody's to read in a build log) and then what the
// caller may do instead (`advice`, where given): a link inside such a directory that leads out of
// it or into a `.git` in it, and a `..` after such a link that leaves the directory. Throws the
// operating system's error for a chain of links too long to follow.
class LinkWalk {
 public:
  explicit LinkWalk(std::vector<HeldDirectory> held, std::string advice = {});

  // Where `path` leads from the real directory `current`.
  std::filesystem::path follow(const std::filesystem::path& current, const std::filesystem::path& path,
                               const LinkSeen& seen = {});

  // The directories held that `place` lies in, the ones given first; a `.git` in them counts.
  std::vector<HeldDirectory> holding(const std::filesystem::path& place) const;

 private:
  std::filesystem::path walk(std::filesystem::path current, const std::filesystem::path& path, const LinkSeen* seen);

  [[noreturn]] void refuse(const std::string& reason) const;

  std::vector<HeldDirectory> held_;
  std::string advice_;
  int links_ = 0;
};

// Whether `place` lies in the held directory and outside every `.git` in it: a submodule's `.git`
// file or a nested repository's `.git` is git's as much as the root's.
bool in_held(const HeldDirectory& held, const std::filesystem::path& place);
bool in_held_git(const HeldDirectory& held, const std::filesystem::path& place);

}  // namespace quorvix::cli
