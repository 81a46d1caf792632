#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/remove_after_commands.hpp"
#include "quorvix/plugin_api/unique_fd.hpp"

namespace quorvix::plugin_rust {

// Keeps the Cargo.lock of the workspace root cargo uses as the run found it, wherever that root
// lies: an existing one is only read (cargo is told `--locked`), and one that cargo writes where
// there was none is removed again when this goes out of scope, whichever way the run ends, an
// interrupting signal included. A CI checkout stays clean. Runs of this program on one workspace
// take turns through an advisory lock on the root directory: one that may write the file has the
// workspace to itself from the look for the file until the file is gone again, so no other run
// takes that file for the user's; runs that only read it go on side by side.
class LockFileKeeper {
 public:
  explicit LockFileKeeper(std::filesystem::path lock_file);
  ~LockFileKeeper();
  LockFileKeeper(const LockFileKeeper&) = delete;
  LockFileKeeper& operator=(const LockFileKeeper&) = delete;

  const std::filesystem::path& path() const { return lock_file_; }

  // The arguments that keep cargo from rewriting an existing lock file.
  std::vector<std::string> cargo_args() const;

  // Whether cargo failed because that lock file no longer matches the manifests.
  bool refused_update(const plugin_api::Error& cargo_error) const;

 private:
  std::filesystem::path lock_file_;
  plugin_api::UniqueFd directory_;
  bool existed_ = false;
  std::optional<plugin_api::RemoveAfterCommands> removal_;
};

}  // namespace quorvix::plugin_rust
