#pragma once

// Scratch directories, environment and working-directory changes that undo
// themselves, captured progress output, error chains and real git
// repositories, for the tests of the analysis front.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "git/git_info.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli::test_support {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "quorvix-pipe-XXXXXX").string();
    path_ = fs::canonical(::mkdtemp(pattern.data()));
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& content, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  if (executable) ::chmod(path.c_str(), 0755);
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets (or with nothing, unsets) a variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  fs::path old_;
};

// Runs `body` with standard error captured into `log`, also when it throws.
template <typename Body>
auto capture_stderr(std::string& log, Body body) -> decltype(body()) {
  ::testing::internal::CaptureStderr();
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      log = ::testing::internal::GetCapturedStderr();
    } else {
      auto result = body();
      log = ::testing::internal::GetCapturedStderr();
      return result;
    }
  } catch (...) {
    log = ::testing::internal::GetCapturedStderr();
    throw;
  }
}

// The messages of the error that `body` throws, outermost first; a test
// failure when it throws none.
inline std::vector<std::string> error_chain(const std::function<void()>& body) {
  try {
    body();
  } catch (const plugin_api::Error& error) {
    return error.chain();
  }
  ADD_FAILURE() << "no error";
  return {};
}

// Runs the real `git` in `dir` for a test's own set-up; its progress line is dropped.
inline std::string git_in(const fs::path& dir, const std::vector<std::string>& args) {
  std::string log;
  auto outcome = capture_stderr(log, [&] { return run_git("setup", args, dir); });
  EXPECT_TRUE(outcome.succeeded()) << outcome.err;
  return outcome.out;
}

// Makes `dir` a repository on "main" whose one commit holds everything in it.
inline void make_git_repo(const fs::path& dir) {
  git_in(dir, {"init", "-q", "-b", "main"});
  git_in(dir, {"add", "."});
  git_in(dir, {"-c", "user.name=T", "-c", "user.email=t@example.com", "commit", "-q", "-m", "first"});
}

}  // namespace quorvix::cli::test_support
