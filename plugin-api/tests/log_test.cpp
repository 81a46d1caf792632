#include "quorvix/plugin_api/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace progress = quorvix::plugin_api::log;

TEST(Log, SecsHasThreeDecimals) {
  EXPECT_EQ(progress::secs(0ns), "0.000s");
  EXPECT_EQ(progress::secs(2ms), "0.002s");
  EXPECT_EQ(progress::secs(1250ms), "1.250s");
  EXPECT_EQ(progress::secs(75s), "75.000s");
}

TEST(Log, StampIsClockTimeWithMilliseconds) {
  EXPECT_THAT(progress::stamp(), testing::MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}"));
}

TEST(Log, LineWritesStampAndMessage) {
  testing::internal::CaptureStderr();
  progress::line("");
  progress::subcmd("git status", 13ms);
  std::string out = testing::internal::GetCapturedStderr();
  const std::string stamp = "\\[[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}\\] ";
  EXPECT_THAT(out, testing::MatchesRegex(stamp + "\n" + stamp + "↳ git status — 0[.]013s\n"));
}

TEST(Log, HeldLinesWaitForTheirTurnOnAnyThread) {
  std::vector<std::string> held;
  testing::internal::CaptureStderr();
  std::thread([&] {
    progress::HeldLines hold;
    progress::subcmd("git status", 13ms);
    held = hold.take();
  }).join();
  progress::line("first");
  progress::lines(held);
  std::string out = testing::internal::GetCapturedStderr();
  const std::string stamp = "\\[[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}\\] ";
  EXPECT_THAT(out, testing::MatchesRegex(stamp + "first\n" + stamp + "↳ git status — 0[.]013s\n"));
}

TEST(Log, LineHidesTheUserInformationOfUrls) {
  testing::internal::CaptureStderr();
  progress::line("cargo: unable to update https://deploy:glpat-SECRET@gitlab.example.com/org/internal.git");
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::EndsWith("] cargo: unable to update https://…@gitlab.example.com/org/internal.git\n"));
}
