#include "quorvix/plugin_api/log.hpp"

#include <gtest/gtest.h>

#include <regex>

using namespace std::chrono_literals;
namespace log = quorvix::plugin_api::log;

TEST(Log, SecsHasThreeDecimals) {
  EXPECT_EQ(log::secs(0ns), "0.000s");
  EXPECT_EQ(log::secs(2ms), "0.002s");
  EXPECT_EQ(log::secs(1250ms), "1.250s");
  EXPECT_EQ(log::secs(75s), "75.000s");
}

TEST(Log, StampIsClockTimeWithMilliseconds) {
  EXPECT_TRUE(std::regex_match(log::stamp(), std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)")));
}

TEST(Log, LineWritesStampAndMessage) {
  testing::internal::CaptureStderr();
  log::line("");
  log::subcmd("git status", 13ms);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] \n)"
                                               R"(\[\d\d:\d\d:\d\d\.\d{3}\] ↳ git status — 0\.013s\n)")))
      << out;
}
