#include "member_globs.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "glob_component.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

bool is_a_directory(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

fs::path real_path(const fs::path& path) {
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? fs::path(real.get()) : path;
}

// The text cargo hands to the glob crate: the entry joined to the directory as Rust joins paths.
std::string joined_pattern(const fs::path& directory, const std::string& member) {
  if (member.starts_with('/')) return member;
  std::string text = directory.native();
  if (!text.ends_with('/')) text += '/';
  return text + member;
}

// The parts of an absolute pattern after its root, split as the glob crate splits them (a
// separator at the end adds no empty part); nothing when the glob crate refuses one of them.
std::optional<std::vector<GlobComponent>> components_of(std::string_view pattern) {
  std::string_view rest = pattern.substr(std::min(pattern.find_first_not_of('/'), pattern.size()));
  if (rest.ends_with('/')) rest.remove_suffix(1);
  std::vector<GlobComponent> components;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('/'), rest.size());
    auto component = GlobComponent::parse(rest.substr(0, end));
    if (!component) return std::nullopt;
    components.push_back(std::move(*component));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return components;
}

// Runs of `**` parts; cargo's walk takes one run as one.
std::size_t any_depth_runs(const std::vector<GlobComponent>& components) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (components[i].is_any_depth() && (i == 0 || !components[i - 1].is_any_depth())) ++runs;
  }
  return runs;
}

std::string pattern_of(const fs::path& manifest, const std::string& member) {
  return fmt::format("the workspace member pattern {} of {}", plugin_api::text::debug_quoted(member),
                     plugin_api::text::path_text(manifest));
}

// Where a path of the walk really is, and whether the walk got there through a link inside the
// workspace's directory: such a path lies where the tree chose, not where the pattern says.
struct Place {
  fs::path real;
  bool through_link = false;
};

// The glob crate's walk over one pattern, step for step as cargo takes it and with no step saved,
// so that the entries counted are those cargo would look at: a path is a candidate for the part at
// its index; literal parts are looked up without a listing.
class MemberWalk {
 public:
  MemberWalk(const fs::path& manifest, const std::string& member, std::vector<GlobComponent> components,
             bool directories_only, CargoPathJudge& judge, std::size_t& entries_left)
      : manifest_(manifest),
        member_(member),
        components_(std::move(components)),
        directories_only_(directories_only),
        judge_(judge),
        entries_left_(entries_left),
        home_(real_path(manifest.parent_path())) {}

  // The paths the glob crate yields, `..` kept as walked.
  std::vector<fs::path> run() {
    fill(fs::path("/"), 0);
    while (!candidates_.empty()) {
      const auto [path, index] = std::move(candidates_.back());
      candidates_.pop_back();
      match(path, index);
    }
    return std::move(found_);
  }

 private:
  // The entries of `path` that the part `index` may take.
  void fill(const fs::path& path, std::size_t index) {
    spend();
    const GlobComponent& component = components_[index];
    if (const auto text = component.literal()) {
      if (text->empty()) {
        if (is_a_directory(path)) take(path, index);
      } else if (*text == "." || *text == "..") {
        if (is_a_directory(path)) take(path / *text, index);
      } else if (cargo_sees(path / *text)) {
        take(path / *text, index);
      }
      return;
    }
    if (!is_a_directory(path)) return;
    list(path, index);
    if (component.starts_with_dot()) {
      for (const char* special : {".", ".."}) {
        if (component.matches(special)) take(path / special, index);
      }
    }
  }

  void list(const fs::path& directory, std::size_t index) {
    const Place& place = place_of(directory);
    if (place.through_link && !plugin_api::lies_under(place.real, home_)) {
      throw plugin_api::Error(fmt::format(
          "cargo is not run, because {} lists {}, where a link inside the workspace's directory {} leads out of it, "
          "and cargo would walk what lies there and name it. Keep the links that member patterns pass through "
          "inside the workspace's directory",
          pattern_of(manifest_, member_), plugin_api::text::path_text(directory), plugin_api::text::path_text(home_)));
    }
    judge_.judge(directory);
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
      spend();
      candidates_.emplace_back(directory / it->path().filename(), index);
    }
  }

  // `path` matches the part `index`.
  void take(const fs::path& path, std::size_t index) {
    if (index + 1 < components_.size()) {
      fill(path, index + 1);
    } else if (!directories_only_ || is_a_directory(path)) {
      found_.push_back(path);
    }
  }

  // A listed entry, which `**` takes at any depth and every other part by its name.
  void match(const fs::path& path, std::size_t index) {
    if (components_[index].is_any_depth()) {
      while (index + 1 < components_.size() && components_[index + 1].is_any_depth()) ++index;
      const bool directory = is_a_directory(path);
      if (directory) fill(path, index);
      if (index + 1 == components_.size()) {
        if (directory) found_.push_back(path);
        return;
      }
      ++index;
    }
    if (components_[index].matches(path.filename().native())) take(path, index);
  }

  void spend() {
    if (entries_left_ == 0) {
      throw plugin_api::Error(fmt::format(
          "cargo is not run, because with {} the member patterns look at more than {} directory entries, which "
          "cargo would walk one by one. Name the members by narrower patterns",
          pattern_of(manifest_, member_), kMaxMemberEntries));
    }
    --entries_left_;
  }

  const Place& place_of(const fs::path& path) {
    if (auto known = places_.find(path.native()); known != places_.end()) return known->second;
    Place place{path};
    if (path != path.root_path()) {
      place = place_of(path.parent_path());
      const fs::path name = path.filename();
      if (name == "..") {
        if (place.real != place.real.root_path()) place.real = place.real.parent_path();
      } else if (name != ".") {
        const fs::path at = place.real / name;
        struct stat info {};
        const bool link = ::lstat(at.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
        place.through_link = place.through_link || (link && plugin_api::lies_under(place.real, home_));
        place.real = link ? real_path(at) : at;
      }
    }
    return places_.emplace(path.native(), std::move(place)).first->second;
  }

  const fs::path& manifest_;
  const std::string& member_;
  std::vector<GlobComponent> components_;
  bool directories_only_;
  CargoPathJudge& judge_;
  std::size_t& entries_left_;
  fs::path home_;  // the manifest's directory, links followed
  std::unordered_map<std::string, Place> places_;
  std::vector<std::pair<fs::path, std::size_t>> candidates_;
  std::vector<fs::path> found_;
};

}  // namespace

std::vector<fs::path> member_directories(const fs::path& manifest, const std::string& member, CargoPathJudge& judge,
                                         std::size_t& entries_left) {
  const fs::path as_written = cargo_join(manifest.parent_path(), member);
  const std::string pattern = joined_pattern(manifest.parent_path(), member);
  // cargo globs text only; a path that is no text it takes as written.
  if (!plugin_api::text::is_valid_utf8(pattern)) return {as_written};
  auto components = components_of(pattern);
  // cargo stops at a pattern the glob crate refuses, before it loads any member.
  if (!components || !is_valid_glob(pattern)) return {};
  if (std::all_of(components->begin(), components->end(), [](const auto& part) { return part.literal().has_value(); })) {
    return {as_written};
  }
  if (any_depth_runs(*components) > 1) {
    throw plugin_api::Error(fmt::format(
        "cargo is not run, because {} holds more than one `**`, over which cargo's walk takes time that grows "
        "exponentially with the depth of the tree. Write at most one `**` in a member pattern",
        pattern_of(manifest, member)));
  }
  const std::vector<fs::path> found =
      MemberWalk(manifest, member, std::move(*components), pattern.ends_with('/'), judge, entries_left).run();
  // cargo takes the entry as written when nothing matches.
  if (found.empty()) return {as_written};
  std::vector<fs::path> directories;
  for (const auto& path : found) {
    if (is_a_directory(path)) directories.push_back(cargo_join(path.root_path(), path.relative_path()));
  }
  return directories;
}

}  // namespace quorvix::plugin_rust
