#pragma once

#include <optional>
#include <string>

#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::cli {

struct ConfinedParent {
  // The open directory that is to hold the file; not open when the path was refused.
  plugin_api::UniqueFd directory;
  // Why the path leads out of the working directory ("is an absolute path"); absent when it
  // stays inside.
  std::optional<std::string> refusal;
};

// Opens the directory of a relative file path beneath the working directory, creating missing
// levels one by one, each opened before the next is looked up, so that what is checked is what
// is written to. Refused: an absolute path, a ".." step, and a link (the file itself included)
// that leads out of the working directory; a link that stays inside is followed. Throws
// plugin_api::Error "creating directory {parent}" when a level cannot be made or opened.
ConfinedParent open_confined_parent(const std::string& path);

}  // namespace quorvix::cli
