#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/cli/held_directory.hpp"

namespace quorvix::cli {

// Told of each link that a path's own parts (not a link's text) go through: the path as far as
// the link, the place its own text names (named_place), and where it leads in the end.
using LinkSeen = std::function<void(const std::filesystem::path& link, const std::filesystem::path& named,
                                    const std::filesystem::path& leads_to)>;

// Follows paths as the system follows them, each link and `..` in turn, without creating
// anything, and holds every directory a pull request may control to itself: the directories
// given, and the repository checkout that holds each link on the way (pull_request_checkout_of);
// of a repository rooted at one of the caller's own directories, only its tracked links. Refused,
// with plugin_api::Error naming the link and the place its own text names (not where it leads in
// the end, which may pass through links of the machine that are nobody's to read in a build log)
// and then what the caller may do instead (`advice`, where given): a link held by such a
// directory that leads out of it or into a `.git` in it, and a `..` after such a link that leaves
// the directory. Throws the operating system's error for a chain of links too long to follow.
class LinkWalk {
 public:
  explicit LinkWalk(std::vector<HeldDirectory> held, std::string advice = {});

  // Where `path` leads from the real directory `current`.
  std::filesystem::path follow(const std::filesystem::path& current, const std::filesystem::path& path,
                               const LinkSeen& seen = {});

  // The directories held that hold the entry `entry` (holds_entry), the ones given first; a `.git`
  // in them counts.
  std::vector<HeldDirectory> holding(const std::filesystem::path& entry) const;

 private:
  std::filesystem::path walk(std::filesystem::path current, const std::filesystem::path& path, const LinkSeen* seen);

  [[noreturn]] void refuse(const std::string& reason) const;

  std::vector<HeldDirectory> held_;
  std::string advice_;
  int links_ = 0;
};

// Refuses a path the run reads (`what`: "input", "snapshot", "baseline") where, followed from the
// working directory, it goes through a link out of one of `held` or of a repository checkout, as
// a LinkWalk refuses it: a pull request's link would make the run read what lies elsewhere on the
// machine. The refusal tells the caller to name the `kind` ("directory", "file") it leads to.
void refuse_links_out_of_checkouts(std::string_view what, const std::filesystem::path& path, std::string_view kind,
                                   const std::filesystem::path& working, const std::vector<HeldDirectory>& held);

// The place a link's text names, as a path that works from anywhere: made absolute from the
// link's own directory, without following any further link.
std::filesystem::path named_place(const std::filesystem::path& directory, const std::string& text);

// Whether `place` lies in the held directory and outside every `.git` in it: a submodule's `.git`
// file or a nested repository's `.git` is git's as much as the root's.
bool in_held(const HeldDirectory& held, const std::filesystem::path& place);
bool in_held_git(const HeldDirectory& held, const std::filesystem::path& place);

}  // namespace quorvix::cli
