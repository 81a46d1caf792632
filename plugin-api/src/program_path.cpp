/*
 * Resolves the program a command names to a path before the command starts, and tests whether a
 * path is an executable regular file.
 */
#include "program_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace quorvix::plugin_api {

namespace {

// What the C library searches when PATH is not set at all.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

}  // namespace

bool is_executable_file(const std::string& path) {
  struct stat info {};
  // access tests X_OK with the real user and group ids.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int find_program(const std::string& program, std::string& path) {
  if (program.empty()) return ENOENT;
  if (program.find('/') != std::string::npos) {
    std::error_code error;
    // A relative name is made absolute against our working directory, without checking that the
    // file exists or may be executed.
    path = std::filesystem::absolute(program, error).string();
    return error ? error.value() : 0;
  }
  const char* variable = std::getenv("PATH");
  // A PATH that is set but empty gives one empty entry, which is skipped, so the result is ENOENT.
  // Only an unset PATH uses the default.
  std::string_view entries = variable ? std::string_view(variable) : kDefaultSearchPath;
  while (true) {
    std::size_t end = entries.find(':');
    std::string_view entry = entries.substr(0, end);
    // For example, PATH "/usr/bin::bin" with "cc" tries only /usr/bin/cc.
    if (entry.starts_with('/')) {
      std::string candidate(entry);
      if (!candidate.ends_with('/')) candidate += '/';
      candidate += program;
      if (is_executable_file(candidate)) {
        path = std::move(candidate);
        return 0;
      }
    }
    if (end == std::string_view::npos) return ENOENT;
    entries.remove_prefix(end + 1);
  }
}

}  // namespace quorvix::plugin_api
