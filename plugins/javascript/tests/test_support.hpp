#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/plugin.hpp"

namespace quorvix::plugin_javascript::testing {

// A fresh directory below the system temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvix-js-XXXXXX").string();
    path_ = std::filesystem::canonical(::mkdtemp(pattern.data()));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `content` to the relative path, creating its directories.
  std::filesystem::path write(const std::string& relative, std::string_view content = "") const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// The unprivileged run of `run_without_privileges` must be able to list the tree's top.
inline void let_others_in(const TempDir& dir) {
  using std::filesystem::perms;
  std::filesystem::permissions(dir.path(), perms::owner_all | perms::others_read | perms::others_exec);
}

inline std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(fd);
  return text;
}

// What `body` gives when an unprivileged user runs it: its result, or the text of the error it
// throws, and its lines on standard error. It runs in a child process, which drops privileges
// when this process is the superuser, whom permissions do not stop.
struct UnprivilegedRun {
  std::string result;
  std::string log;
};

inline UnprivilegedRun run_without_privileges(const std::function<std::string()>& body) {
  int result_pipe[2];
  int log_pipe[2];
  if (::pipe(result_pipe) != 0 || ::pipe(log_pipe) != 0) return {"pipe failed", ""};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result_pipe[0]);
    ::close(log_pipe[0]);
    ::dup2(log_pipe[1], STDERR_FILENO);
    std::string result;
    if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) {
      try {
        result = body();
      } catch (const plugin_api::Error& error) {
        result = error.what();
      }
    } else {
      result = "could not drop privileges";
    }
    (void)!::write(result_pipe[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(result_pipe[1]);
  ::close(log_pipe[1]);
  UnprivilegedRun run;
  run.result = read_all(result_pipe[0]);
  run.log = read_all(log_pipe[0]);
  ::waitpid(child, nullptr, 0);
  return run;
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::canonical(std::filesystem::path(QUORVIX_SOURCE_DIR) / "tests/fixtures" / name);
}

inline std::string attr_text(const plugin_api::AttrValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else return std::to_string(v);
      },
      value);
}

// One sorted line per node and edge, with the root's path shown as "{root}", so a
// whole graph compares as one list whatever order the file system lists entries in.
inline std::vector<std::string> graph_lines(const plugin_api::Graph& graph, const std::filesystem::path& root) {
  const std::string prefix = root.string() + "/";
  const auto shown = [&](std::string id) {
    if (id.starts_with(prefix)) id.replace(0, prefix.size(), "{root}/");
    return id;
  };
  std::vector<std::string> lines;
  for (const auto& node : graph.nodes) {
    std::string line = "node " + shown(node.id) + " " + node.kind + " " + node.name;
    for (const auto& [key, value] : node.attributes) line += " " + key + "=" + attr_text(value);
    lines.push_back(line);
  }
  for (const auto& edge : graph.edges) {
    lines.push_back("edge " + shown(edge.source) + " -" + edge.kind + ":" +
                    (edge.line ? std::to_string(*edge.line) : "-") + "-> " + shown(edge.target));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace quorvix::plugin_javascript::testing
