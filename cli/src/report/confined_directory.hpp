#pragma once

#include <optional>
#include <string>

#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::cli {

struct ConfinedParent {
  // The open directory that is to hold the file; not open when the path was refused.
  plugin_api::UniqueFd directory;
  // Why the path is refused ("is an absolute path, outside the working directory"); absent when
  // it may be written.
  std::optional<std::string> refusal;
};

// Opens the directory of a relative file path beneath the working directory, creating missing
// levels one by one, each opened before the next is looked up, so that what is checked is what
// is written to. Refused: an absolute path, a ".." step, a ".git" component, and a link (the file
// itself included) that leads out of the working directory or into a ".git" in it; a link that
// stays elsewhere inside is followed. Refused too: a FIFO, a socket or a device where the file is
// to be (a link's end included), which could hold the run or be written. Throws
// plugin_api::Error "creating directory {parent}" when a level cannot be made or opened.
ConfinedParent open_confined_parent(const std::string& path);

}  // namespace quorvix::cli
