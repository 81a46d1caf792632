#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "quorvix/plugin_api/error.hpp"

namespace quorvix::plugin_rust {

// Keeps the Cargo.lock of the workspace root cargo uses as the run found it, wherever that root
// lies: an existing one is only read (cargo is
// told `--locked`), and one that cargo writes where there was none is removed again when this
// goes out of scope, whichever way the run ends. A CI checkout stays clean.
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
  bool existed_;
};

}  // namespace quorvix::plugin_rust
