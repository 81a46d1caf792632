#include "report/output_judge.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "report/link_text.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;
using plugin_api::text::path_text;

constexpr std::string_view kOutside = ", outside the working directory";
// Replacing a file there (`.git/config`, a worktree's `.git` file, a hook) breaks or subverts
// every later git step, and none of it is the pull request's.
constexpr std::string_view kIntoGit = ", where git keeps the repository";

// A checkout whose files may come from a pull request, and how messages name it.
struct Checkout {
  fs::path root;
  std::string name;
};

// A submodule's `.git` file or a nested repository's `.git` is git's as much as the root's.
bool in_git(const Checkout& checkout, const fs::path& place) {
  return plugin_api::lies_under(place, checkout.root) && plugin_api::has_git_component(place.lexically_relative(checkout.root));
}

bool in_checkout(const Checkout& checkout, const fs::path& place) {
  return plugin_api::lies_under(place, checkout.root) && !in_git(checkout, place);
}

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

// The descriptor an entry of this process's descriptor directory stands for. Such an entry is
// never followed as a link: the descriptor is written where it stands.
std::optional<int> own_descriptor(const fs::path& place) {
  if (place.parent_path() != fs::path(fmt::format("/proc/{}/fd", ::getpid()))) return std::nullopt;
  const std::string name = place.filename();
  int descriptor = -1;
  auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  if (name.empty() || failure != std::errc() || end != name.data() + name.size() || descriptor < 0) {
    return std::nullopt;
  }
  return descriptor;
}

class Judge {
 public:
  Judge(const ArtifactDestination& destination, std::string_view kind) : destination_(destination), kind_(kind) {
    std::error_code error;
    working_ = fs::current_path(error);
    if (error) throw plugin_api::os_error(error.value()).context("finding the working directory");
    if (destination.tree && destination.checkout) {
      checkouts_.push_back({*destination.checkout,
                            destination.checkout == destination.tree
                                ? fmt::format("the analysed tree {}", path_text(*destination.tree))
                                : fmt::format("the checkout {} of the analysed tree", path_text(*destination.checkout))});
    }
    // A pull request's checkout may be where the run starts even when the analysed tree is
    // another (the base branch beside it) or there is none (a snapshot).
    if (auto checkout = plugin_api::repository_checkout_of(working_);
        checkout && (checkouts_.empty() || checkouts_.front().root != *checkout)) {
      checkouts_.push_back({*checkout, fmt::format("the checkout {} of the working directory", path_text(*checkout))});
    }
  }

  JudgedPath judge() {
    const fs::path path(destination_.path);
    fs::path place = follow(working_, path, true);
    if (const Checkout* tree = tree_checkout(); destination_.chosen_by_checkout && tree && !in_checkout(*tree, place)) {
      refuse(fmt::format("{} leads {} {}", destination_.origin.value_or("the configuration"),
                         in_git(*tree, place) ? "into the `.git` of" : "outside", tree->name));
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
      for (const Checkout& checkout : checkouts_) {
        if (plugin_api::lies_under(place, checkout.root)) {
          throw plugin_api::Error(fmt::format("the path names {} in {}, not a regular file", *special, checkout.name));
        }
      }
    }
    return {std::nullopt, std::move(place)};
  }

 private:
  // Where `path` leads from the directory `current`, which has no links left in it. `named` for
  // the path as the destination names it, rather than a link's text.
  fs::path follow(fs::path current, const fs::path& path, bool named) {
    if (path.is_absolute()) current = "/";
    fs::path walked;
    // The last link of each checkout this walk went through. Past it `..` is the parent of where
    // the link leads, not of the link, and may leave the checkout where the text does not.
    std::vector<std::optional<fs::path>> through(checkouts_.size());
    for (const fs::path& part : path.relative_path()) {
      if (part.empty() || part == ".") continue;
      walked /= part;
      if (part == "..") {
        fs::path up = current.parent_path();
        for (std::size_t i = 0; i < checkouts_.size(); ++i) {
          if (through[i] && in_checkout(checkouts_[i], current) && !in_checkout(checkouts_[i], up)) {
            throw plugin_api::Error(fmt::format("the link {} in {} and a `..` after it lead out of it",
                                                path_text(*through[i]), checkouts_[i].name));
          }
        }
        current = std::move(up);
        continue;
      }
      fs::path next = current / part;
      std::optional<std::string> target = own_descriptor(next) ? std::nullopt : link_text(next);
      if (!target) {
        current = std::move(next);
        continue;
      }
      if (++links_ > kMostLinks) throw plugin_api::os_error(ELOOP);
      fs::path leads_to = follow(current, *target, false);
      for (std::size_t i = 0; i < checkouts_.size(); ++i) {
        const Checkout& checkout = checkouts_[i];
        if (!in_checkout(checkout, current)) continue;
        if (!in_checkout(checkout, leads_to)) {
          throw plugin_api::Error(fmt::format("the link {} in {} leads {}, to {}", path_text(next), checkout.name,
                                              in_git(checkout, leads_to) ? "into its `.git`" : "out of it",
                                              plugin_api::text::to_valid_utf8(*target)));
        }
        through[i] = next;
      }
      if (named && !link_out_of_working_) note_link_of_working(walked, leads_to);
      current = std::move(leads_to);
    }
    return current;
  }

  void note_link_of_working(const fs::path& link, const fs::path& leads_to) {
    std::string_view where;
    if (!plugin_api::lies_under(leads_to, working_)) {
      where = kOutside;
    } else if (plugin_api::has_git_component(leads_to.lexically_relative(working_))) {
      where = kIntoGit;
    } else {
      return;
    }
    link_out_of_working_ = fmt::format("leads through the link {} to {}{}", path_text(link), path_text(leads_to), where);
  }

  const Checkout* tree_checkout() const {
    return destination_.tree && destination_.checkout ? &checkouts_.front() : nullptr;
  }

  [[noreturn]] void refuse(const std::string& reason) const {
    throw plugin_api::Error(fmt::format("{} — pass --output.{}.path to write there", reason, kind_));
  }

  const ArtifactDestination& destination_;
  std::string_view kind_;
  fs::path working_;
  // The analysed tree's checkout first, where there is a tree.
  std::vector<Checkout> checkouts_;
  std::optional<std::string> link_out_of_working_;
  int links_ = 0;
};

}  // namespace

JudgedPath judge_output_path(const ArtifactDestination& destination, std::string_view kind) {
  return Judge(destination, kind).judge();
}

}  // namespace quorvix::cli
