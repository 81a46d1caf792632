/*
 * Tests the UTC time text form and its reader from the snapshot header. `utc_time_text` writes a
 * `UtcTime` given as whole seconds and nanoseconds. `parse_utc_time` reads ISO-style texts with
 * any offset and throws `plugin_api::Error` on texts it cannot read. The reader's results are
 * checked by writing them out again, so those cases also depend on the writer.
 */
#include <gtest/gtest.h>

#include "quorvix/graph/snapshot.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::graph {
namespace {

// Fractions are expected in groups of three digits, cut after the last group that is not zero:
// 120'000'000 ns gives .120 and 120'500'000 gives .120500. A nanosecond part of a whole second or
// more shows as second 60. Years outside 0 to 9999 carry a sign.
TEST(UtcTime, TextFormShowsOnlyTheDigitsTheFractionNeeds) {
  const std::vector<std::pair<UtcTime, std::string>> cases{
      {{0, 0}, "1970-01-01T00:00:00Z"},
      {{1'700'000'000, 0}, "2023-11-14T22:13:20Z"},
      {{1'700'000'000, 120'000'000}, "2023-11-14T22:13:20.120Z"},
      {{1'700'000'000, 120'500'000}, "2023-11-14T22:13:20.120500Z"},
      {{1'700'000'000, 1}, "2023-11-14T22:13:20.000000001Z"},
      {{-1, 999'999'999}, "1969-12-31T23:59:59.999999999Z"},
      {{1'483'228'799, 1'000'000'000}, "2016-12-31T23:59:60Z"},
      {{1'483'228'799, 1'500'000'000}, "2016-12-31T23:59:60.500Z"},
      {{-62'167'219'200, 0}, "0000-01-01T00:00:00Z"},
      {{-62'167'219'201, 0}, "-0001-12-31T23:59:59Z"},
      {{253'402'300'800, 0}, "+10000-01-01T00:00:00Z"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(utc_time_text(time), text);
}

// Offsets are taken off to reach UTC, even across a leap day or the start of a year. Lower-case t
// and z are accepted. Fraction digits past the ninth are read but not kept.
TEST(UtcTime, ReadsAnyOffsetAsUtc) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"2024-03-01T01:30:00+02:00", "2024-02-29T23:30:00Z"},
      {"2023-12-31T20:00:00.5-05:30", "2024-01-01T01:30:00.500Z"},
      {"2024-01-02T03:04:05.123456789123z", "2024-01-02T03:04:05.123456789Z"},
      {"2024-01-02t03:04:05.000001+00:00", "2024-01-02T03:04:05.000001Z"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
      {"0000-01-01T00:30:00+01:00", "-0001-12-31T23:30:00Z"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(utc_time_text(parse_utc_time(input)), expected) << input;
}

// Each case must throw `plugin_api::Error` with exactly this message. A missing zone reads as
// premature end, and an empty fraction reads as an invalid character. A month of 13, a leap day in
// 2023, hour 24 and an offset of 24 hours are all out of range.
TEST(UtcTime, UnreadableTextsGiveTheDateReaderMessages) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "premature end of input"},
      {"2024-01-02", "premature end of input"},
      {"2024-01-02T03:04:05", "premature end of input"},
      {"soon", "input contains invalid characters"},
      {"2024/01/02T03:04:05Z", "input contains invalid characters"},
      {"2024-01-02T03:04:05.Z", "input contains invalid characters"},
      {"2024-01-02T03:04:05Z ", "trailing input"},
      {"2024-13-02T03:04:05Z", "input is out of range"},
      {"2023-02-29T03:04:05Z", "input is out of range"},
      {"2024-01-02T24:00:00Z", "input is out of range"},
      {"2024-01-02T03:04:05+24:00", "input is out of range"},
  };
  for (const auto& [input, expected] : cases) {
    try {
      parse_utc_time(input);
      // Reached only when the text was read without throwing, which counts as a failure.
      ADD_FAILURE() << "read " << input;
    } catch (const plugin_api::Error& error) {
      EXPECT_STREQ(error.what(), expected.c_str()) << input;
    }
  }
}

}  // namespace
}  // namespace quorvix::graph
