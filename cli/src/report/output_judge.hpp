#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "quorvix/cli/report.hpp"

namespace quorvix::cli {

// Where an output path leads, once judged.
struct JudgedPath {
  // The open descriptor of this process that the path names (/dev/stdout, /dev/fd/N,
  // /proc/self/fd/N, or a link to one of them): it is written as it is, never replaced.
  std::optional<int> descriptor;
  // Otherwise the file the path leads to, every link resolved; what does not exist yet is taken
  // as written. The links on the way stay as they are.
  std::filesystem::path place;
};

// The one answer to where an artifact may go, for every path whoever chose it. The path is
// followed from the working directory by a LinkWalk over the destination's held directories, whose
// refusals hold whoever chose it, as does the refusal of a FIFO, socket or device that a held
// directory or a repository checkout holds (LinkWalk::holding) where the file is to be. Refused
// too, with plugin_api::Error naming the cause:
// - a path that a configuration file in a checkout chose ("chooser") when it leads out of that
//   checkout or into a `.git` in it;
// - a path a configuration or a default chose ("origin"): an absolute path, a `..` step, a `.git`
//   component, a link of the path that leads out of the working directory or into a `.git` in
//   it, and a special file where the file is to be, wherever it lies.
// Each refusal ends with what the caller may do instead: name where the link leads or write
// elsewhere for their own path, pass the option `kind` names for a chosen one (naming where the
// link leads, where a held directory's link refused it, as it refuses that path on the command
// line too). A link is named by the place its own text names (named_place). Throws the operating
// system's error for a chain of links too long to follow.
JudgedPath judge_output_path(const ArtifactDestination& destination, std::string_view kind);

}  // namespace quorvix::cli
