#pragma once

#include <string>

namespace quorvix::plugin_api {

// Where `program` is run from, decided in our own working directory before the child changes to
// its own. A name with a slash is taken as a path (made absolute); any other name is looked up on
// PATH, whose empty, `.` and other relative entries are skipped: the child starts inside the
// analysed tree, where such an entry would find a program the tree ships. Returns 0 or the error
// number of the failure.
int find_program(const std::string& program, std::string& path);

// Whether `path` names a regular file (links followed) that this process may execute.
bool is_executable_file(const std::string& path);

}  // namespace quorvix::plugin_api
