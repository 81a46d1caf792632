#pragma once

#include <filesystem>

namespace quorvix::cli {

// While one of these lives, SIGINT or SIGTERM first removes the file it watches and then ends
// the program with that signal's usual status, so an interrupted write leaves no temporary
// file behind. A signal the program was started with ignored stays ignored. One at a time.
class RemoveOnSignal {
 public:
  RemoveOnSignal();
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

  // Watches `path` from now on instead of the file watched so far; call it before the file is
  // created, so no moment is left uncovered.
  void watch(const std::filesystem::path& path);
};

}  // namespace quorvix::cli
