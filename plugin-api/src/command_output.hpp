#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvix::plugin_api {

struct OutputPipes {
  int out;
  int err;
};

// Where a stream's bytes go when only its start is kept: the first `limit` bytes are appended
// to `kept`, the rest is read all the same, so the child never blocks, and only counted.
struct BoundedSink {
  std::string& kept;
  std::uint64_t& left_out;
  std::size_t limit;
};

// Reads both pipes of the running child `pid`, the leader of its own process group, until both
// have ended and the child has exited, without reaping it. When the child exits, the rest of
// its group is killed, so nothing it started can hold the pipes open. False when `deadline`
// came first; the group is then still running. Should waiting itself fail, the group is killed.
// Standard output is kept whole.
bool read_until_done(pid_t pid, OutputPipes pipes, std::chrono::steady_clock::time_point deadline, std::string& out,
                     BoundedSink err);

}  // namespace quorvix::plugin_api
