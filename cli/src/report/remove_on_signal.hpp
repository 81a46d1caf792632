#pragma once

#include <string>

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

  // Watches the entry `name` of the open directory `directory` from now on instead of the file
  // watched so far; call it before the entry is created, so no moment is left uncovered. The
  // directory must stay open while it is watched.
  void watch(int directory, const std::string& name);
  // Watches nothing any more, once the entry is gone or has become the artifact.
  void forget();
};

}  // namespace quorvix::cli
