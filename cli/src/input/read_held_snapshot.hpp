#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "quorvix/cli/held_directory.hpp"
#include "quorvix/graph/snapshot.hpp"

namespace quorvix::cli {

// Reads the snapshot file at `path` (`what` it is to the run: "snapshot" for the input,
// "baseline") once, followed from the working directory, it is known to go through no link out of
// one of `held` or of a repository checkout: a pull request may commit a link under the name a
// job reads. A path that leads nowhere is left to the reader, whose error says why.
graph::Snapshot read_held_snapshot(std::string_view what, const std::filesystem::path& path,
                                   const std::filesystem::path& working, const std::vector<HeldDirectory>& held);

}  // namespace quorvix::cli
