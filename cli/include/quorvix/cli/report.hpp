#pragma once

// The `report` command's parts: option checks, artifact selection, path templates and writing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/cli/args.hpp"
#include "quorvix/cli/config.hpp"
#include "quorvix/cli/held_directory.hpp"
#include "quorvix/cli/text_maker.hpp"
#include "quorvix/graph/snapshot.hpp"

namespace quorvix::cli {

// Refuses option combinations that can never work, before any input is read. Throws plugin_api::Error.
void check_report_options(const Report& report);

struct ArtifactSelection {
  bool json = false;
  bool html = false;
  bool prompt = false;
  bool scorecard = false;
};

// What the options and the configuration's `output` tables ask for; JSON and HTML when nothing is.
ArtifactSelection select_artifacts(const Report& report, const OutputConfig& output);

// Fills {project-dir}, {ts}, {git-hash} and {git-hash-N}; `{preset}` is left for the prompt path.
std::string expand_output_template(std::string_view path_template, std::string_view target,
                                   const std::optional<std::string>& commit, const graph::UtcTime& generated_at);

// ASCII letters lower-cased, digits kept, every other character one "-".
std::string slugify(std::string_view text);

// A snapshot value made fit for a file name: every character outside [A-Za-z0-9._-] becomes "-",
// and a value of dots only becomes "-", so it can add no directory level.
std::string path_safe(std::string_view value);

// Every "{preset}" of an expanded prompt path becomes the path-safe preset id.
std::string fill_preset_placeholder(std::string_view path, std::string_view preset_id);

// "-" or "stdout": the destination that means standard output rather than a file.
bool is_standard_output(std::string_view destination);

// The page path of a report with a baseline: "x.html" -> "x-diff.html", "x" -> "x-diff";
// "-" and "stdout" stay.
std::string diff_page_path(std::string_view path);

// Where an artifact goes. A path the caller gave on the command line may lead anywhere; one that
// a configuration file or a built-in default chose must stay inside the working directory and out
// of `.git`, links included, since the tree being measured may have chosen it. Whoever chose the
// path, no link of a directory a pull request may have written (see held_directories) takes it
// out of that directory or into its `.git`, and no FIFO, socket or device there is written to.
struct ArtifactDestination {
  std::string path;
  // Who chose a path that must stay inside, as messages name it ("`output.json.path` in
  // /p/quorvix.toml", "the default path"); absent for the caller's own path.
  std::optional<std::string> origin;
  // The directories the run holds, as held_directories lists them.
  std::vector<HeldDirectory> held{};
  // The checkout that holds the configuration file that chose the path, which it must lead into.
  std::optional<HeldDirectory> chooser{};
};

// The text goes with what a CI runner would read as a command escaped
// (plugin_api::text::escape_runner_commands), its layout kept, wherever it goes. To standard
// output ("-" or "stdout") it is written as it is. Otherwise missing parent
// directories are created and the file is replaced whole (never left half-written, not even by a
// killed run where the file system can make unnamed files), then "{kind}-report={path}" is
// logged. A path is written through its links, and one that names a descriptor of the process
// (/dev/stdout, /dev/fd/N) is written where that descriptor stands. An existing file
// keeps its permission bits, and one the user may not write is refused, as the shell's `>` does.
// Throws plugin_api::Error, also when a path that must stay inside leads out.
void write_artifact(const ArtifactDestination& destination, std::string_view text, std::string_view kind);

// The same for the text `make` makes, each piece written as it comes, so that a large text is
// never held whole; to standard output it goes as it is (JSON and the page escape what runners
// read in their strings). `make` is called once.
void write_artifact(const ArtifactDestination& destination, const TextMaker& make, std::string_view kind);

}  // namespace quorvix::cli
