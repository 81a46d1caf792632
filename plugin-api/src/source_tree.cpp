#include "quorvix/plugin_api/source_tree.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::plugin_api {

namespace fs = std::filesystem;

namespace {

// Whether the entry itself, a link not followed, has `type`. The listing tells most file systems'
// types, so a walk need not ask for every entry's status.
bool has_own_type(const fs::directory_entry& entry, fs::file_type type) {
  std::error_code error;
  if (entry.is_symlink(error) || error) return false;
  const bool matches = type == fs::file_type::directory ? entry.is_directory(error) : entry.is_regular_file(error);
  return matches && !error;
}

constexpr std::size_t kUnreadableShown = 3;

void warn_unreadable(const std::vector<fs::path>& unreadable) {
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < std::min(unreadable.size(), kUnreadableShown); ++i) {
    shown.push_back(text::path_text(unreadable[i]));
  }
  std::string message =
      unreadable.size() == 1
          ? "warning: 1 entry could not be read and was left out of the analysis: "
          : fmt::format("warning: {} entries could not be read and were left out of the analysis: ", unreadable.size());
  message += fmt::format("{}", fmt::join(shown, ", "));
  if (unreadable.size() > shown.size()) message += fmt::format(" and {} more", unreadable.size() - shown.size());
  log::line(message);
}

// What a walk found: the files kept and the directories that could not be read, in walk order.
// Passed-over entries are named on standard error: a gate that silently analysed less than the
// tree holds would pass for the wrong reason.
struct Walked {
  std::vector<fs::path> files;
  std::vector<fs::path> unreadable;
};

// Depth first below `directory`.
void walk_below(const fs::path& directory, const std::function<bool(const fs::directory_entry&)>& keep,
                Walked& walked) {
  // An explicit stack of open directories keeps deep trees off the call stack.
  std::vector<fs::directory_iterator> open;
  std::error_code error;
  open.emplace_back(directory, error);
  if (error) walked.unreadable.push_back(directory);
  while (!open.empty()) {
    fs::directory_iterator& current = open.back();
    if (current == fs::directory_iterator()) {
      open.pop_back();
      continue;
    }
    const fs::directory_entry entry = *current;
    current.increment(error);
    if (error) {
      // The rest of this listing cannot be had.
      walked.unreadable.push_back(entry.path().parent_path());
      current = fs::directory_iterator();
    }
    if (keep(entry)) {
      walked.files.push_back(entry.path());
      continue;
    }
    if (has_own_type(entry, fs::file_type::directory)) {
      fs::directory_iterator child(entry.path(), error);
      if (error) {
        walked.unreadable.push_back(entry.path());
      } else {
        open.push_back(std::move(child));
      }
    }
  }
}

// One step of a walk, in walk order: an entry to keep or to walk below, or a directory whose
// listing failed there.
struct WalkStep {
  fs::directory_entry entry;
  std::optional<fs::path> unreadable;
};

// The steps of one directory's listing, as `walk_below` takes them.
void list_steps(const fs::path& directory, std::vector<WalkStep>& steps) {
  std::error_code error;
  fs::directory_iterator current(directory, error);
  if (error) {
    steps.push_back({{}, directory});
    return;
  }
  while (current != fs::directory_iterator()) {
    fs::directory_entry entry = *current;
    current.increment(error);
    if (error) {
      steps.push_back({{}, entry.path().parent_path()});
      current = fs::directory_iterator();
    }
    steps.push_back({std::move(entry), std::nullopt});
  }
}

void take_step(const WalkStep& step, const std::function<bool(const fs::directory_entry&)>& keep, Walked& walked) {
  if (step.unreadable) {
    walked.unreadable.push_back(*step.unreadable);
  } else if (keep(step.entry)) {
    walked.files.push_back(step.entry.path());
  } else if (has_own_type(step.entry, fs::file_type::directory)) {
    walk_below(step.entry.path(), keep, walked);
  }
}

// The top levels are listed until they hold this many directories per worker, so that the parts
// below them share out evenly, or this many levels deep.
constexpr std::size_t kPartsPerWorker = 4;
constexpr std::size_t kListedLevels = 3;

// Other steps one part takes at most: enough that the hand-offs cost little beside them.
constexpr std::size_t kStepsPerPart = 256;

bool is_directory_step(const WalkStep& step) {
  return !step.unreadable && has_own_type(step.entry, fs::file_type::directory);
}

std::size_t directory_steps(const std::vector<WalkStep>& steps) {
  return static_cast<std::size_t>(std::count_if(steps.begin(), steps.end(), is_directory_step));
}

// Where each part of the steps begins: each directory is a part of its own, since what lies
// below it may be large, and the other steps come in runs.
std::vector<std::size_t> walk_part_starts(const std::vector<WalkStep>& steps) {
  std::vector<std::size_t> starts;
  std::size_t run = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool directory = is_directory_step(steps[i]);
    if (directory || run == 0 || run == kStepsPerPart) {
      starts.push_back(i);
      run = 0;
    }
    run = directory ? 0 : run + 1;
  }
  return starts;
}

}  // namespace

bool detect_with_marker(const fs::path& root, std::string_view marker) {
  std::error_code error;
  const fs::file_status status = fs::status(root / marker, error);
  return !error && fs::exists(status);
}

std::vector<fs::path> walk_files(const fs::path& directory, const std::function<bool(const fs::directory_entry&)>& keep,
                                 const std::function<bool(const fs::path&)>& may_keep_below) {
  // The top of the tree is listed here and what lies below it is walked on the workers, part by
  // part, the parts joined in the order of the listing: the files come in the order of a walk
  // done in a row, which the file system's listing order alone decides.
  std::vector<WalkStep> steps;
  list_steps(directory, steps);
  const std::size_t workers = workers::worker_count();
  for (std::size_t level = 0; level < kListedLevels && directory_steps(steps) < workers * kPartsPerWorker; ++level) {
    std::vector<WalkStep> below;
    bool listed = false;
    for (WalkStep& step : steps) {
      if (is_directory_step(step) && !keep(step.entry)) {
        list_steps(step.entry.path(), below);
        listed = true;
      } else {
        below.push_back(std::move(step));
      }
    }
    steps = std::move(below);
    if (!listed) break;
  }
  const std::vector<std::size_t> part_starts = walk_part_starts(steps);
  Walked walked;
  workers::map_in_order(
      part_starts.size(),
      [&](std::size_t part) {
        Walked part_walked;
        const std::size_t end = part + 1 < part_starts.size() ? part_starts[part + 1] : steps.size();
        for (std::size_t i = part_starts[part]; i < end; ++i) take_step(steps[i], keep, part_walked);
        return part_walked;
      },
      [&](std::size_t, Walked part_walked) {
        std::move(part_walked.files.begin(), part_walked.files.end(), std::back_inserter(walked.files));
        std::move(part_walked.unreadable.begin(), part_walked.unreadable.end(), std::back_inserter(walked.unreadable));
      },
      workers);
  std::erase_if(walked.unreadable, [&](const fs::path& folder) { return !may_keep_below(folder); });
  if (!walked.unreadable.empty()) warn_unreadable(walked.unreadable);
  return std::move(walked.files);
}

std::vector<fs::path> collect_source_files(const fs::path& directory, const SourceFileRules& rules,
                                          bool skip_tests) {
  // Whether the rules let a path below the directory through: no component of it excluded and,
  // when tests are left out, no test path. `ending` is "/" for a folder, whose files are asked for.
  const auto admitted = [&](const fs::path& relative, std::string_view ending) {
    for (const fs::path& component : relative) {
      if (rules.excluded(text::path_text(component))) return false;
    }
    if (!skip_tests) return true;
    std::string path = text::path_text(relative) + std::string(ending);
    std::replace(path.begin(), path.end(), '\\', '/');
    return !rules.is_test(path);
  };
  const auto keep = [&](const fs::directory_entry& entry) {
    return has_own_type(entry, fs::file_type::regular) && rules.wanted(entry.path()) &&
           admitted(entry.path().lexically_relative(directory), "");
  };
  const auto may_keep_below = [&](const fs::path& folder) {
    const fs::path relative = folder.lexically_relative(directory);
    return relative == "." || admitted(relative, "/");
  };
  return walk_files(directory, keep, may_keep_below);
}

std::vector<std::uint64_t> file_sizes(const std::vector<fs::path>& files) {
  // One status call per file adds up on trees of many files, so every worker asks for a share,
  // in batches that keep the hand-offs few.
  constexpr std::size_t batch = 1024;
  std::vector<std::uint64_t> sizes(files.size());
  workers::for_each_batch(files.size(), batch, [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      std::error_code error;
      const std::uintmax_t size = fs::file_size(files[i], error);
      sizes[i] = error ? 0 : size;
    }
  });
  return sizes;
}

}  // namespace quorvix::plugin_api
