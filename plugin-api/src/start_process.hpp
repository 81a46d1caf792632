#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>

#include "running_groups.hpp"

namespace quorvix::plugin_api {

// Everything a child needs between fork and exec, prepared beforehand: the child of a program
// with threads may not allocate memory or take a lock.
struct ProcessStart {
  const char* program;       // the path to execute, already found
  char* const* argv;         // null-terminated
  char* const* envp;         // null-terminated
  const char* working_dir;   // null: the parent's
  int stdout_fd;             // becomes standard output
  int stderr_fd;             // becomes standard error; -1: /dev/null
  rlimit address_space;      // in force before the program's first instruction
};

// Starts the program with standard input from /dev/null, in a process group of its own, with the
// default action for every signal the parent handles and for SIGPIPE, under the address-space
// limit. Returns once the program runs, or its start failed: 0, or the error number of the
// failed step (the child is reaped then). The child's group is listed in `group` from the moment
// it exists, so a signal that ends the program before the exec ends the child too.
int start_process(const ProcessStart& start, pid_t& pid, std::optional<RunningGroup>& group);

}  // namespace quorvix::plugin_api
