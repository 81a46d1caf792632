#include "git/git_info.hpp"

#include <string_view>

#include <fmt/format.h>

#include "git/git_query_environment.hpp"
#include "git/url_credentials.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

// "git " and the arguments joined by blanks.
std::string label_of(const std::vector<std::string>& args) { return fmt::format("git {}", fmt::join(args, " ")); }

// The trimmed standard output of a successful `git ARGS...`, else nothing.
std::optional<std::string> git_output(const std::filesystem::path& root, const std::vector<std::string>& args) {
  plugin_api::CommandOutcome outcome = run_git(label_of(args), args, root);
  if (!outcome.succeeded()) return std::nullopt;
  std::string text = plugin_api::text::to_valid_utf8(outcome.out);
  return std::string(plugin_api::text::trim_unicode_space(text));
}

// Lines of `git status --porcelain` that say anything; untracked files count too.
std::uint32_t count_dirty_lines(std::string_view output) {
  std::uint32_t count = 0;
  while (!output.empty()) {
    std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!plugin_api::text::trim_unicode_space(line).empty()) ++count;
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return count;
}

// The filter drivers the repository configures; none when it names none (git exits with 1).
std::vector<std::string> configured_filter_drivers(const std::filesystem::path& root) {
  const std::vector<std::string> args{"config", "-z", "--name-only", "--get-regexp", "^filter\\."};
  plugin_api::CommandOutcome outcome = run_git(label_of(args), args, root);
  return outcome.succeeded() ? filter_driver_names(outcome.out) : std::vector<std::string>{};
}

std::uint32_t dirty_file_count(const std::filesystem::path& root) {
  // A checked-out submodule would be asked with its own configuration, whose filter drivers
  // are not known here: submodules are left out of the count.
  plugin_api::CommandOutcome outcome = run_git("git status --porcelain", {"status", "--porcelain", "--ignore-submodules=all"},
                                               root, configured_filter_drivers(root));
  if (!outcome.succeeded()) return 0;
  return count_dirty_lines(plugin_api::text::to_valid_utf8(outcome.out));
}

std::optional<std::string> read_origin(const std::filesystem::path& root) {
  auto origin = git_output(root, {"config", "--get", "remote.origin.url"});
  if (!origin || origin->empty()) return std::nullopt;
  return origin;
}

}  // namespace

plugin_api::CommandOutcome run_git(const std::string& label, const std::vector<std::string>& args,
                                   const std::filesystem::path& root, const std::vector<std::string>& filter_drivers) {
  std::vector<std::string> argv{"git"};
  argv.insert(argv.end(), args.begin(), args.end());
  plugin_api::CommandRequest request;
  request.label = label;
  request.argv = std::move(argv);
  request.working_dir = root;
  request.environment = git_query_environment(filter_drivers);
  return plugin_api::run_command(request);
}

std::optional<graph::GitInfo> collect_git_info(const std::filesystem::path& root, const GitOverrides& overrides) {
  // Credentials never reach the snapshot, whichever way the origin came in.
  auto safe_origin = [](const std::optional<std::string>& origin) -> std::optional<std::string> {
    if (!origin) return std::nullopt;
    return strip_url_credentials(*origin);
  };
  if (overrides.branch && overrides.commit && overrides.dirty_files) {
    return graph::GitInfo{*overrides.branch, *overrides.commit, *overrides.dirty_files, safe_origin(overrides.origin)};
  }
  auto branch = overrides.branch ? overrides.branch : git_output(root, {"rev-parse", "--abbrev-ref", "HEAD"});
  if (!branch) return std::nullopt;
  auto commit = overrides.commit ? overrides.commit : git_output(root, {"rev-parse", "--short=12", "HEAD"});
  if (!commit) return std::nullopt;
  std::uint32_t dirty = overrides.dirty_files ? *overrides.dirty_files : dirty_file_count(root);
  auto origin = overrides.origin ? overrides.origin : read_origin(root);
  return graph::GitInfo{std::move(*branch), std::move(*commit), dirty, safe_origin(origin)};
}

}  // namespace quorvix::cli
