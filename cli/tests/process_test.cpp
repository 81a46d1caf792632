#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline_support.hpp"
#include "quorvix/plugin_api/rust_tools.hpp"

namespace quorvix::plugin_api {
namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

CommandOutcome run(std::vector<std::string> argv, bool keep_stderr = true, CommandLimits limits = {}) {
  CommandRequest request;
  request.label = "test command";
  request.argv = std::move(argv);
  request.keep_stderr = keep_stderr;
  request.limits = limits;
  return run_command(request);
}

// Gone, or a zombie that only waits to be reaped by whoever adopted it.
bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::size_t name_end = text.rfind(')');
  return name_end == std::string::npos || text.compare(name_end, 3, ") Z") == 0;
}

// Waits a few seconds at most for a killed process to end.
bool ends_soon(pid_t pid) {
  for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
    if (has_ended(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return has_ended(pid);
}

pid_t pid_in(const std::string& text) { return static_cast<pid_t>(std::stol(text)); }

TEST(RunCommand, PassesEachArgumentVerbatimWithoutAShell) {
  auto outcome = run({"printf", "%s|", "a b", "$HOME", ";echo hi", "*", "`id`"});
  ASSERT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.out, "a b|$HOME|;echo hi|*|`id`|");
}

TEST(RunCommand, ChildReadsEndOfFileOnStandardInput) {
  auto outcome = run({"cat"});
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.out, "");
}

TEST(RunCommand, DrainsBothStreamsOfANoisyChildAndKeepsOnlyTheStartOfStandardError) {
  // Far more than a pipe buffer on each stream, interleaved.
  auto outcome = run({"sh", "-c",
                      "echo first >&2; for i in 1 2 3 4; do head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2; done"});
  ASSERT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.out.size(), 1'200'000u);
  EXPECT_EQ(outcome.err, "first\n" + std::string(kKeptStderrBytes - 6, '\0'));
  EXPECT_EQ(outcome.err_left_out, 1'200'006u - kKeptStderrBytes);
}

TEST(RunCommand, DroppedStandardErrorIsNotKept) {
  auto outcome = run({"sh", "-c", "echo out; echo err >&2"}, false);
  EXPECT_EQ(outcome.out, "out\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(RunCommand, RunsInTheRequestedDirectory) {
  cli::test_support::ScratchDir dir;
  CommandRequest request;
  request.label = "pwd";
  request.argv = {"pwd"};
  request.working_dir = dir.path();
  EXPECT_EQ(run_command(request).out, dir.path().string() + "\n");
}

// The child starts in the tree; a PATH entry that is not absolute must not find the tree's own
// program there, and the caller's relative program path means the caller's directory.
TEST(RunCommand, FindsTheProgramBeforeChangingDirectoryOnAbsolutePathEntriesOnly) {
  cli::test_support::ScratchDir tree;
  for (const char* planted : {"git", "bin/git"}) {
    cli::test_support::write_file(tree / planted, "#!/bin/sh\necho planted\n", true);
  }
  const std::string system_path = std::getenv("PATH");
  CommandRequest request;
  request.label = "git";
  request.argv = {"git", "--version"};
  request.working_dir = tree.path();
  for (const std::string& path : {":" + system_path, system_path + ":", ".:" + system_path, "bin:" + system_path}) {
    SCOPED_TRACE(path);
    cli::test_support::ScopedEnv search("PATH", path);
    EXPECT_THAT(run_command(request).out, ::testing::StartsWith("git version"));
  }
  cli::test_support::ScopedEnv search("PATH", "bin");
  EXPECT_FALSE(run_command(request).started());
  request.argv = {"bin/git"};
  EXPECT_FALSE(run_command(request).started());
}

// Whatever the caller's environment says, the wrappers are off for cargo and rustc; the
// caller's own compiler choice stays.
TEST(RunCommand, RustToolsGetTheirEnvironmentOnTopOfTheInheritedOne) {
  cli::test_support::ScopedEnv wrapper("RUSTC_WRAPPER", "sccache");
  cli::test_support::ScopedEnv kept("QUORVIX_TEST_KEPT", "kept");
  CommandRequest request;
  request.label = "env";
  request.argv = {"sh", "-c", "echo \"${RUSTC_WRAPPER-unset}|${RUSTC_WORKSPACE_WRAPPER-unset}|$RUSTC|$QUORVIX_TEST_KEPT\""};
  {
    cli::test_support::ScopedEnv compiler("RUSTC", std::nullopt);
    request.environment = rust_tool_environment();
  }
  EXPECT_EQ(run_command(request).out, "||rustc|kept\n");
  cli::test_support::ScopedEnv compiler("RUSTC", "/opt/rust/bin/rustc");
  request.environment = rust_tool_environment();
  EXPECT_EQ(run_command(request).out, "||/opt/rust/bin/rustc|kept\n");
}

// A toolchain file in the tree must not choose what rustup runs: unless the caller chose a
// toolchain, rustup's default is named, and without rustup settings nothing is.
TEST(RunCommand, RustToolsGetRustupsDefaultToolchainUnlessTheCallerChoseOne) {
  cli::test_support::ScratchDir home;
  cli::test_support::write_file(home / "settings.toml", "version = \"12\"\ndefault_toolchain = \"stable-test\"\n");
  cli::test_support::ScopedEnv rustup_home("RUSTUP_HOME", home.path().string());
  CommandRequest request;
  request.label = "env";
  request.argv = {"sh", "-c", "echo \"${RUSTUP_TOOLCHAIN-unset}\""};
  {
    cli::test_support::ScopedEnv toolchain("RUSTUP_TOOLCHAIN", std::nullopt);
    request.environment = rust_tool_environment();
    EXPECT_EQ(run_command(request).out, "stable-test\n");
    std::filesystem::remove(home / "settings.toml");
    request.environment = rust_tool_environment();
    EXPECT_EQ(run_command(request).out, "unset\n");
  }
  cli::test_support::ScopedEnv toolchain("RUSTUP_TOOLCHAIN", "nightly");
  request.environment = rust_tool_environment();
  EXPECT_EQ(run_command(request).out, "nightly\n");
}

TEST(RunCommand, ChildGetsTheDefaultSigpipeAction) {
  // The program itself ignores SIGPIPE; a pipeline in the child must not
  // inherit that and complain about a broken pipe.
  auto previous = std::signal(SIGPIPE, SIG_IGN);
  auto outcome = run({"sh", "-c", "yes | head -n 1"});
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(outcome.out, "y\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(RunCommand, DescribesHowTheChildEnded) {
  auto failed = run({"sh", "-c", "exit 3"});
  EXPECT_FALSE(failed.succeeded());
  EXPECT_EQ(wait_status_text(failed.wait_status), "exit status: 3");
  auto killed = run({"sh", "-c", "kill -9 $$"});
  EXPECT_FALSE(killed.succeeded());
  EXPECT_EQ(wait_status_text(killed.wait_status), "signal: 9 (SIGKILL)");
}

TEST(RunCommand, WritesOneProgressLinePerCommand) {
  ::testing::internal::CaptureStderr();
  run({"true"});
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, ::testing::MatchesRegex("\\[[0-9:.]+\\] ↳ test command — [0-9]+[.][0-9]{3}s\n"));
}

TEST(RunCommand, MissingProgramIsAStartFailureLoggedOnlyWhenAsked) {
  CommandRequest request;
  request.label = "missing";
  request.argv = {"quorvix-no-such-program"};
  ::testing::internal::CaptureStderr();
  auto outcome = run_command(request);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("↳ missing — "));
  ASSERT_FALSE(outcome.started());
  EXPECT_EQ(*outcome.start_error, "No such file or directory (os error 2)");

  request.log_failed_start = false;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(run_command(request).started());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Once the program is found, a step of its start can still fail: that is a failure to start too.
TEST(RunCommand, AStepOfTheStartThatFailsIsAStartFailure) {
  cli::test_support::ScratchDir dir;
  cli::test_support::write_file(dir / "not-executable", "#!/bin/sh\n");
  CommandRequest request;
  request.label = "start";
  request.log_failed_start = false;
  request.argv = {"true"};
  request.working_dir = dir / "missing";
  EXPECT_EQ(run_command(request).start_error, "No such file or directory (os error 2)");
  request.working_dir.clear();
  request.argv = {(dir / "not-executable").string()};
  EXPECT_EQ(run_command(request).start_error, "Permission denied (os error 13)");
}

TEST(RunCommand, TimeLimitStopsTheCommandWithEverythingItStarted) {
  CommandLimits limits;
  limits.time = std::chrono::milliseconds(2000);  // room for the shell to start on a busy machine
  ::testing::internal::CaptureStderr();
  auto start = Clock::now();
  // The shell waits for a child of its own, which keeps the output open too.
  auto outcome = run({"sh", "-c", "sleep 60 & echo $!; wait"}, true, limits);
  auto took = Clock::now() - start;
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_LT(took, std::chrono::seconds(30));
  EXPECT_FALSE(outcome.succeeded());
  EXPECT_EQ(outcome.stop_reason, "ran longer than 2000 ms and was stopped");
  EXPECT_THAT(log, ::testing::MatchesRegex("\\[[0-9:.]+\\] ↳ test command — [0-9.]+s\n"
                                           "\\[[0-9:.]+\\] test command ran longer than 2000 ms and was stopped\n"));
  ASSERT_FALSE(outcome.out.empty());
  EXPECT_TRUE(ends_soon(pid_in(outcome.out)));
}

TEST(RunCommand, TimeLimitAlsoCatchesACommandThatClosedItsOutput) {
  CommandLimits limits;
  limits.time = std::chrono::milliseconds(300);
  ::testing::internal::CaptureStderr();
  auto outcome = run({"sh", "-c", "exec >/dev/null 2>&1; sleep 60"}, true, limits);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(outcome.stop_reason);
}

TEST(RunCommand, WhatACommandLeavesBehindEndsWithIt) {
  // The background sleep holds the output open long after the shell has exited.
  auto start = Clock::now();
  auto outcome = run({"sh", "-c", "sleep 60 & echo $!"});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_FALSE(outcome.stop_reason);
  EXPECT_TRUE(ends_soon(pid_in(outcome.out)));
}

TEST(RunCommand, EveryProcessOfACommandHasALimitedAddressSpace) {
  CommandLimits limits;
  limits.address_space_bytes = std::uint64_t{64} << 20;
  // The limit is inherited by what the command starts, and one that reads an endless line
  // runs out of memory at it.
  auto outcome = run({"sh", "-c", "sh -c 'ulimit -v'; sort /dev/zero"}, true, limits);
  EXPECT_EQ(outcome.out, "65536\n");
  EXPECT_THAT(outcome.err, HasSubstr("memory exhausted"));
  EXPECT_FALSE(outcome.succeeded());

  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &own), 0);
  std::string expected = own.rlim_cur == RLIM_INFINITY || own.rlim_cur >= (rlim_t{4} << 30)
                             ? "4194304\n"
                             : std::to_string(own.rlim_cur / 1024) + "\n";
  EXPECT_EQ(run({"sh", "-c", "ulimit -v"}).out, expected);  // the default
}

// SIGTERM while a command runs: the command's whole group goes first, then the program ends
// with the signal as before.
TEST(RunCommandDeathTest, TerminatingSignalEndsTheRunningCommandFirst) {
  cli::test_support::ScratchDir dir;
  const auto pid_file = dir / "pid";
  EXPECT_EXIT(
      {
        std::thread command([&] { run({"sh", "-c", "sleep 60 & echo $! > '" + pid_file.string() + ".tmp'; mv '" +
                                                   pid_file.string() + ".tmp' '" + pid_file.string() + "'; wait"}); });
        while (!std::filesystem::exists(pid_file)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::raise(SIGTERM);
        command.join();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(ends_soon(pid_in(cli::test_support::read_text(pid_file))));
}

}  // namespace
}  // namespace quorvix::plugin_api
