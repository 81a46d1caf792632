#pragma once

#include <sys/types.h>

namespace quorvix::plugin_api {

// While one lives, SIGINT, SIGTERM or SIGHUP first kills the process group it names, waits for its
// leader to end and removes what RemoveAfterCommands watches, and then goes on to what the signal
// did before (ending the program, as a rule), so an interrupted run leaves none of its commands
// running and nothing they were writing. A signal the program was started with ignored stays
// ignored. Make it before the group's leader is reaped: until then its id cannot name another
// group.
class RunningGroup {
 public:
  explicit RunningGroup(pid_t group);
  ~RunningGroup();
  RunningGroup(const RunningGroup&) = delete;
  RunningGroup& operator=(const RunningGroup&) = delete;

 private:
  int slot_;
};

}  // namespace quorvix::plugin_api
