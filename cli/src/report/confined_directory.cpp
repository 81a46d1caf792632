#include "report/confined_directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fmt/format.h>

#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;
using plugin_api::UniqueFd;

// The physical path of an open file, as the kernel knows it.
std::string location(const UniqueFd& fd, const fs::path& shown) {
  std::string link = fmt::format("/proc/self/fd/{}", fd.get());
  std::string target(4096, '\0');
  ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
    throw plugin_api::os_error(length < 0 ? errno : ENAMETOOLONG)
        .context(fmt::format("finding where {} leads", plugin_api::text::path_text(shown)));
  }
  target.resize(static_cast<std::size_t>(length));
  return target;
}

bool is_within(const std::string& place, const std::string& working) {
  if (working == "/" || place == working) return true;
  return place.size() > working.size() && place.starts_with(working) && place[working.size()] == '/';
}

constexpr std::string_view kOutside = ", outside the working directory";
// Replacing a file there (`.git/config`, a worktree's `.git` file) breaks every later git step.
constexpr std::string_view kIntoGit = ", where git keeps the repository";

bool has_git_component(const fs::path& path) {
  return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".git"; });
}

std::string through_link(const fs::path& link, const std::string& target, std::string_view where) {
  return fmt::format("leads through the link {} to {}{}", plugin_api::text::path_text(link),
                     plugin_api::text::to_valid_utf8(target), where);
}

// A directory is left to the replacing step, whose error names it.
std::optional<std::string_view> special_file_kind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return std::nullopt;
}

class Walk {
 public:
  explicit Walk(const fs::path& parent) : parent_(parent) {
    std::error_code error;
    working_ = fs::current_path(error).native();
    if (error) throw plugin_api::os_error(error.value()).context("finding the working directory");
  }

  // The directory `name` in `directory`, made when missing. Where a link or something else that
  // is no directory stands, the name is followed, and a place outside is put in `refusal`.
  UniqueFd level(const UniqueFd& directory, const fs::path& name, const fs::path& walked,
                 std::optional<std::string>& refusal) const {
    for (bool made = false;; made = true) {
      UniqueFd level(::openat(directory.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (level.get() >= 0) return level;
      if (errno == ENOENT && !made) {
        if (::mkdirat(directory.get(), name.c_str(), 0777) != 0 && errno != EEXIST) throw creating(errno);
        continue;
      }
      if (errno != ENOTDIR && errno != ELOOP) throw creating(errno);
      UniqueFd followed(::openat(directory.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (followed.get() < 0) throw creating(errno);
      refusal = refusal_of_link(followed, walked);
      return followed;
    }
  }

  // The file itself may be a link too: one that leads outside is refused, one that leads nowhere
  // is replaced. What stands there (or at the link's end) must be a regular file, if anything: a
  // FIFO would hold the run until someone read it, and a device would be written.
  std::optional<std::string> refusal_of_file(const UniqueFd& directory, const fs::path& name,
                                             const fs::path& path) const {
    struct stat info {};
    if (::fstatat(directory.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISLNK(info.st_mode)) {
      UniqueFd target(::openat(directory.get(), name.c_str(), O_PATH | O_CLOEXEC));
      if (target.get() < 0) return std::nullopt;
      if (auto refusal = refusal_of_link(target, path)) return refusal;
      if (::fstat(target.get(), &info) != 0) return std::nullopt;
    }
    if (auto kind = special_file_kind(info.st_mode)) return fmt::format("names {}, not a regular file", *kind);
    return std::nullopt;
  }

 private:
  std::optional<std::string> refusal_of_link(const UniqueFd& followed, const fs::path& link) const {
    std::string place = location(followed, link);
    if (!is_within(place, working_)) return through_link(link, place, kOutside);
    if (has_git_component(fs::path(place).lexically_relative(working_))) return through_link(link, place, kIntoGit);
    return std::nullopt;
  }

  plugin_api::Error creating(int code) const {
    return plugin_api::os_error(code).context(
        fmt::format("creating directory {}", plugin_api::text::path_text(parent_)));
  }

  fs::path parent_;
  std::string working_;
};

}  // namespace

ConfinedParent open_confined_parent(const std::string& path) {
  fs::path relative(path);
  if (relative.is_absolute()) return {{}, fmt::format("is an absolute path{}", kOutside)};
  for (const fs::path& part : relative) {
    if (part == "..") return {{}, fmt::format("goes up with `..`{}", kOutside)};
  }
  if (has_git_component(relative)) return {{}, fmt::format("goes into `.git`{}", kIntoGit)};
  Walk walk(relative.parent_path());
  UniqueFd directory(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) throw plugin_api::os_error(errno).context("opening the working directory");
  fs::path walked;
  for (const fs::path& part : relative.parent_path()) {
    if (part.empty() || part == ".") continue;
    walked /= part;
    std::optional<std::string> refusal;
    directory = walk.level(directory, part, walked, refusal);
    if (refusal) return {{}, std::move(refusal)};
  }
  if (auto refusal = walk.refusal_of_file(directory, relative.filename(), relative)) return {{}, std::move(refusal)};
  return {std::move(directory), std::nullopt};
}

}  // namespace quorvix::cli
