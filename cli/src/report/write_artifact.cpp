#include <filesystem>

#include <fmt/format.h>

#include "quorvix/cli/report.hpp"
#include "quorvix/cli/write_stdout.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "report/open_directory.hpp"
#include "report/output_judge.hpp"
#include "report/replace_file.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;

// Written where the judged path leads: a descriptor of this process as it is, a file in the
// directory that was judged, so neither a link nor a system's /dev/stdout is ever replaced by a
// plain file.
void write_judged(const ArtifactDestination& destination, const TextMaker& make, std::string_view kind,
                  const std::string& writing) {
  JudgedPath judged = plugin_api::with_context(writing, [&] { return judge_output_path(destination, kind); });
  if (judged.descriptor) {
    plugin_api::with_context(writing, [&] { write_to_descriptor(*judged.descriptor, make); });
    return;
  }
  const fs::path written_parent = fs::path(destination.path).parent_path();
  plugin_api::UniqueFd directory = plugin_api::with_context(
      written_parent.empty() ? writing : fmt::format("creating directory {}", plugin_api::text::path_text(written_parent)),
      [&] { return open_resolved_directory(judged.place.parent_path()); });
  plugin_api::with_context(writing, [&] { replace_file(directory.get(), judged.place.filename(), make); });
}

}  // namespace

void write_artifact(const ArtifactDestination& destination, const TextMaker& make, std::string_view kind) {
  std::string shown = plugin_api::text::to_valid_utf8(destination.path);
  std::string writing = fmt::format("writing {} to {}", kind, shown);
  if (is_standard_output(destination.path)) {
    plugin_api::with_context(writing, [&] { make(write_stdout); });
    return;
  }
  write_judged(destination, make, kind, writing);
  plugin_api::log::line(fmt::format("{}-report={}", kind, shown));
}

// Escaped wherever it goes, as the JSON writer escapes: "-" is not the only way to standard output
// (/dev/stdout, /dev/fd/1, a link to either), and a file may be printed by a later step of the job.
void write_artifact(const ArtifactDestination& destination, std::string_view text, std::string_view kind) {
  write_artifact(destination, whole_text(plugin_api::text::escape_runner_commands(text)), kind);
}

}  // namespace quorvix::cli
