#include <fcntl.h>

#include <cerrno>
#include <filesystem>

#include <fmt/format.h>

#include "quorvix/cli/report.hpp"
#include "quorvix/cli/write_stdout.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "report/caller_path.hpp"
#include "report/confined_directory.hpp"
#include "report/output_place.hpp"
#include "report/replace_file.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;
using plugin_api::UniqueFd;

// The caller's own path: missing directories are made wherever it leads.
UniqueFd open_parent(const fs::path& path, const std::string& writing) {
  fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) {
      throw plugin_api::os_error(error.value())
          .context(fmt::format("creating directory {}", plugin_api::text::path_text(parent)));
    }
  }
  UniqueFd directory(::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) throw plugin_api::os_error(errno).context(writing);
  return directory;
}

// Written where the caller's path leads: a descriptor of this process as it is, a file through
// its links, so neither a link nor a system's /dev/stdout is ever replaced by a plain file.
void write_caller_path(const std::string& path, const TextMaker& make, const std::string& writing) {
  CallerPath caller = plugin_api::with_context(writing, [&] { return follow_caller_path(path); });
  if (caller.descriptor) {
    plugin_api::with_context(writing, [&] { write_to_descriptor(*caller.descriptor, make); });
    return;
  }
  UniqueFd directory = open_parent(caller.file, writing);
  plugin_api::with_context(writing, [&] { replace_file(directory.get(), caller.file.filename(), make); });
}

// A path the measured tree may have chosen: it must stay inside the working directory, out of `.git`.
void write_confined(const ArtifactDestination& destination, const TextMaker& make, std::string_view kind,
                    const std::string& writing) {
  ConfinedParent parent = open_confined_parent(destination.path);
  if (parent.refusal) {
    throw plugin_api::Error(fmt::format("{} {} — pass --output.{}.path to write there",
                                        *destination.origin, *parent.refusal, kind))
        .context(writing);
  }
  const fs::path name = fs::path(destination.path).filename();
  plugin_api::with_context(writing, [&] { replace_file(parent.directory.get(), name, make); });
}

// A link of the analysed tree never leads the write out of it, and a path the tree's own
// configuration chose must lead into it; refused before anything is made. Where such a path leads
// is not shown: it may pass through links of the machine, which are nobody's to read in a build log.
void keep_to_tree(const ArtifactDestination& destination, std::string_view kind, const std::string& writing) {
  if (!destination.tree) return;
  const fs::path place =
      plugin_api::with_context(writing, [&] { return follow_output_path(destination.path, *destination.tree); });
  if (destination.chosen_by_tree && !plugin_api::lies_under(place, *destination.tree)) {
    throw plugin_api::Error(fmt::format("{} leads outside the analysed tree {} — pass --output.{}.path to write there",
                                        destination.origin.value_or("the configuration"),
                                        plugin_api::text::path_text(*destination.tree), kind))
        .context(writing);
  }
}

}  // namespace

void write_artifact(const ArtifactDestination& destination, const TextMaker& make, std::string_view kind) {
  std::string shown = plugin_api::text::to_valid_utf8(destination.path);
  std::string writing = fmt::format("writing {} to {}", kind, shown);
  if (is_standard_output(destination.path)) {
    plugin_api::with_context(writing, [&] { make(write_stdout); });
    return;
  }
  keep_to_tree(destination, kind, writing);
  if (destination.origin) {
    write_confined(destination, make, kind, writing);
  } else {
    write_caller_path(destination.path, make, writing);
  }
  plugin_api::log::line(fmt::format("{}-report={}", kind, shown));
}

void write_artifact(const ArtifactDestination& destination, std::string_view text, std::string_view kind) {
  if (is_standard_output(destination.path)) {
    write_artifact(destination, whole_text(plugin_api::text::escape_runner_commands(text)), kind);
    return;
  }
  write_artifact(destination, whole_text(text), kind);
}

}  // namespace quorvix::cli
