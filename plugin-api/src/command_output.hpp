#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace quorvix::plugin_api {

struct OutputPipes {
  int out;
  int err;
};

// Reads both pipes of the running child `pid`, the leader of its own process group, until both
// have ended and the child has exited, without reaping it. When the child exits, the rest of
// its group is killed, so nothing it started can hold the pipes open. False when `deadline`
// came first; the group is then still running. Should waiting itself fail, the group is killed.
bool read_until_done(pid_t pid, OutputPipes pipes, std::chrono::steady_clock::time_point deadline, std::string& out,
                     std::string& err);

}  // namespace quorvix::plugin_api
