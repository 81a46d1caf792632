#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/process.hpp"

namespace quorvix::cli {

// The environment for the read-only git queries. A repository's configuration can name
// programs that even `git status` starts: an fsmonitor hook, the hooks run when it refreshes
// the index, and the clean command of a filter driver for a file whose stat data changed.
// Settings passed through the environment outrank the repository's own (and reach the git
// processes started for submodules), so these are switched off here: the fsmonitor, the
// hooks directory, each named filter driver, and index writes by read-only commands. A bare
// repository is used only when named explicitly.
plugin_api::EnvironmentOverrides git_query_environment(const std::vector<std::string>& filter_drivers);

// The driver names in the NUL-separated key list of
// `git config -z --name-only --get-regexp ^filter\.`, each once, in order of appearance.
std::vector<std::string> filter_driver_names(std::string_view key_list);

}  // namespace quorvix::cli
