#include "report/output_judge.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "checkouts/link_walk.hpp"
#include "checkouts/own_descriptor.hpp"
#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;
using plugin_api::text::path_text;

constexpr std::string_view kOutside = ", outside the working directory";
// Replacing a file there (`.git/config`, a worktree's `.git` file, a hook) breaks or subverts
// every later git step, and none of it is the pull request's.
constexpr std::string_view kIntoGit = ", where git keeps the repository";

// A directory is left to the replacing step, whose error names it.
std::optional<std::string_view> special_file_kind(const fs::path& place) {
  struct stat info {};
  if (::stat(place.c_str(), &info) != 0) return std::nullopt;
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISCHR(info.st_mode)) return "a character device";
  if (S_ISBLK(info.st_mode)) return "a block device";
  return std::nullopt;
}

// What the caller may do instead of a path a link of a held directory refused, which refuses that
// path whoever gives it: name the place the link leads to.
std::string advice_on_held_link(const ArtifactDestination& destination, std::string_view kind) {
  if (destination.origin) return fmt::format("name where the link leads with --output.{}.path instead", kind);
  return "name where the link leads instead, or write elsewhere";
}

class Judge {
 public:
  Judge(const ArtifactDestination& destination, std::string_view kind)
      : destination_(destination), kind_(kind), walk_(destination.held, advice_on_held_link(destination, kind)) {
    std::error_code error;
    working_ = fs::current_path(error);
    if (error) throw plugin_api::os_error(error.value()).context("finding the working directory");
  }

  JudgedPath judge() {
    const fs::path path(destination_.path);
    fs::path place =
        walk_.follow(working_, path, [&](const fs::path& link, const fs::path& named, const fs::path& leads_to) {
          if (!link_out_of_working_) note_link_of_working(link, named, leads_to);
        });
    if (const auto& chooser = destination_.chooser; chooser && !in_held(*chooser, place)) {
      refuse(fmt::format("{} leads {} {}", destination_.origin.value_or("the configuration"),
                         in_held_git(*chooser, place) ? "into the `.git` of" : "outside", chooser->name));
    }
    if (destination_.origin) {
      if (path.is_absolute()) refuse(fmt::format("{} is an absolute path{}", *destination_.origin, kOutside));
      if (std::find(path.begin(), path.end(), "..") != path.end()) {
        refuse(fmt::format("{} goes up with `..`{}", *destination_.origin, kOutside));
      }
      if (plugin_api::has_git_component(path)) refuse(fmt::format("{} goes into `.git`{}", *destination_.origin, kIntoGit));
      if (link_out_of_working_) refuse(fmt::format("{} {}", *destination_.origin, *link_out_of_working_));
    }
    if (auto descriptor = own_descriptor(place)) return {descriptor, {}};
    if (auto special = special_file_kind(place)) {
      if (destination_.origin) {
        refuse(fmt::format("{} names {}, not a regular file", *destination_.origin, *special));
      }
      // A FIFO that a checkout holds would keep the run waiting for a reader for ever.
      if (auto holding = walk_.holding(place); !holding.empty()) {
        throw plugin_api::Error(
            fmt::format("the path names {} in {}, not a regular file — write elsewhere", *special, holding.front().name));
      }
    }
    return {std::nullopt, std::move(place)};
  }

 private:
  // Named by the place its own text names: where it leads in the end may pass through links of the
  // machine (/proc/thread-self/fd/2 to the job's log file) that are nobody's to read in a build log.
  void note_link_of_working(const fs::path& link, const fs::path& named, const fs::path& leads_to) {
    std::string_view where;
    if (!plugin_api::lies_under(leads_to, working_)) {
      where = kOutside;
    } else if (plugin_api::has_git_component(leads_to.lexically_relative(working_))) {
      where = kIntoGit;
    } else {
      return;
    }
    link_out_of_working_ =
        fmt::format("leads through the link {} to {}{}", path_text(link), path_text(named), where);
  }

  // Only a path a configuration or a default chose is refused here, which the command line may
  // name instead.
  [[noreturn]] void refuse(const std::string& reason) const {
    throw plugin_api::Error(fmt::format("{} — pass --output.{}.path to write there", reason, kind_));
  }

  const ArtifactDestination& destination_;
  std::string_view kind_;
  fs::path working_;
  LinkWalk walk_;
  std::optional<std::string> link_out_of_working_;
};

}  // namespace

JudgedPath judge_output_path(const ArtifactDestination& destination, std::string_view kind) {
  return Judge(destination, kind).judge();
}

}  // namespace quorvix::cli
