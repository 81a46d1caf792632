#pragma once

#include <string>

namespace quorvix::plugin_api {

// While one lives, SIGINT, SIGTERM or SIGHUP that ends the program removes the entry `name` of the
// open directory `directory`, but only once the commands then running have been killed and have
// ended: a file a command was still writing does not outlast the program. Such a file only appears
// through a command, whose run installs that handling. The directory must stay open while this lives.
class RemoveAfterCommands {
 public:
  RemoveAfterCommands(int directory, std::string name);
  ~RemoveAfterCommands();
  RemoveAfterCommands(const RemoveAfterCommands&) = delete;
  RemoveAfterCommands& operator=(const RemoveAfterCommands&) = delete;

  friend void remove_left_entries();

 private:
  int directory_;
  std::string name_;
  int slot_;
};

}  // namespace quorvix::plugin_api
