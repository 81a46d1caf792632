#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_api/process.hpp"
#include "quorvix/graph/snapshot.hpp"

namespace quorvix::cli {

struct GitOverrides {
  std::optional<std::string> branch;
  std::optional<std::string> commit;
  std::optional<std::uint32_t> dirty_files;
  std::optional<std::string> origin;
};

// Branch, commit, uncommitted-file count and origin of the repository holding
// `root`, each taken from its override when given. Absent when the branch or
// the commit cannot be read. Never fails.
std::optional<graph::GitInfo> collect_git_info(const std::filesystem::path& root, const GitOverrides& overrides);

// `git ARGS...` in `root`, with nothing the repository names allowed to run; the clean
// commands of `filter_drivers` are switched off too.
plugin_api::CommandOutcome run_git(const std::string& label, const std::vector<std::string>& args,
                                   const std::filesystem::path& root,
                                   const std::vector<std::string>& filter_drivers = {});

}  // namespace quorvix::cli
