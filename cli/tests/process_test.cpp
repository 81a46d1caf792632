#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline_support.hpp"
#include "quorvix/plugin_api/process.hpp"

namespace quorvix::plugin_api {
namespace {

using ::testing::HasSubstr;

CommandOutcome run(std::vector<std::string> argv, bool keep_stderr = true) {
  CommandRequest request;
  request.label = "test command";
  request.argv = std::move(argv);
  request.keep_stderr = keep_stderr;
  return run_command(request);
}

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

TEST(RunCommand, DrainsBothStreamsOfANoisyChild) {
  // Far more than a pipe buffer on each stream, interleaved.
  auto outcome = run({"sh", "-c", "for i in 1 2 3 4; do head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2; done"});
  ASSERT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.out.size(), 1'200'000u);
  EXPECT_EQ(outcome.err.size(), 1'200'000u);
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

}  // namespace
}  // namespace quorvix::plugin_api
