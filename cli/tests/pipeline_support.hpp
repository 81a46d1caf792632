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
#include "quorvix/test_support/scratch.hpp"

namespace quorvix::cli::test_support {

namespace fs = std::filesystem;

using quorvix::test_support::read_text;
using quorvix::test_support::ScopedCwd;
using quorvix::test_support::ScopedEnv;
using quorvix::test_support::ScratchDir;
using quorvix::test_support::write_file;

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
