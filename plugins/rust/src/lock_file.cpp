#include "quorvix/plugin_rust/lock_file.hpp"

#include <string_view>

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

bool is_present(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

LockFileKeeper::LockFileKeeper(fs::path lock_file)
    : lock_file_(std::move(lock_file)), existed_(is_present(lock_file_)) {}

LockFileKeeper::~LockFileKeeper() {
  if (existed_) return;
  std::error_code error;
  fs::remove(lock_file_, error);
}

std::vector<std::string> LockFileKeeper::cargo_args() const {
  if (existed_) return {"--locked"};
  return {};
}

bool LockFileKeeper::refused_update(const plugin_api::Error& cargo_error) const {
  return existed_ && std::string_view(cargo_error.what()).find("--locked was passed") != std::string_view::npos;
}

}  // namespace quorvix::plugin_rust
