/*
 * Tests parse_arguments on argument lists given without the program name. It covers the check and
 * report fields, exit statuses for help, version and usage errors, values that look odd but still
 * parse, and the hints in usage errors. check_of expects a successful parse and returns its Check.
 * On failure it returns a default Check, so later expectations fail instead of crashing.
 */
#include <gtest/gtest.h>

#include "command_line/parse_arguments.hpp"

using namespace quorvix::cli;

namespace {

Check check_of(const std::vector<std::string>& args) {
  auto outcome = parse_arguments(args);
  EXPECT_TRUE(outcome.cli) << outcome.standard_error;
  return outcome.cli ? std::get<Check>(outcome.cli->command) : Check{};
}

}  // namespace

TEST(CommandLine, CheckWithoutArgumentsHasTheDefaults) { EXPECT_EQ(check_of({"check"}), Check{}); }

// --config repeats in both the spaced and '=' forms and keeps its order. "--plugin=" gives an
// empty plugin, and --ignore values are not split at commas. 4294967295 is accepted while
// 4294967296 is rejected in the next test, so --git.dirty-files holds 32 bits.
TEST(CommandLine, FillsCheckFields) {
  Check check = check_of({"check", "dir", "--config", "a.toml", "--config=plugin=rust", "--config", "b.toml",
                          "--plugin=", "--ignore", "x,y", "--git.dirty-files=4294967295", "--output-format", "sarif",
                          "--top", "5", "--exit-zero", "--threshold", "file.hk=5K", "--cycle-rule=chain=2"});
  EXPECT_EQ(check.analyze.input, "dir");
  EXPECT_EQ(check.analyze.config, (std::vector<std::string>{"a.toml", "plugin=rust", "b.toml"}));
  EXPECT_EQ(check.analyze.plugin, "");
  EXPECT_EQ(check.analyze.ignore_paths, (std::vector<std::string>{"x,y"}));
  EXPECT_EQ(check.analyze.git_dirty_files, 4294967295u);
  EXPECT_EQ(check.output_format, OutputFormat::sarif);
  EXPECT_EQ(check.top, 5u);
  EXPECT_TRUE(check.exit_zero);
  EXPECT_FALSE(check.suggest_config);
  EXPECT_EQ(check.thresholds, (std::vector<std::string>{"file.hk=5K"}));
  EXPECT_EQ(check.cycle_rules, (std::vector<std::string>{"chain=2"}));
}

// "-" sets output_json_path but leaves the output_json flag false. --severity collects repeated
// values in order, in both the spaced and '=' forms.
TEST(CommandLine, FillsReportFields) {
  auto outcome = parse_arguments({"report", "--index", "1", "--output.json.path", "-", "--output.html",
                                  "--severity", "info", "--severity=warning", "--baseline", "old.json"});
  ASSERT_TRUE(outcome.cli);
  const auto& report = std::get<Report>(outcome.cli->command);
  EXPECT_EQ(report.index, 1u);
  EXPECT_EQ(report.output_json_path, "-");
  EXPECT_TRUE(report.output_html);
  EXPECT_FALSE(report.output_json);
  EXPECT_EQ(report.severity, (std::vector<std::string>{"info", "warning"}));
  EXPECT_EQ(report.baseline, "old.json");
}

// None of these yields a command. Status 0 for help and version writes only to standard output,
// and status 2 writes only to standard error. --version after a subcommand and --plugin before one
// are rejected, and so are repeated single-use flags, values given to a flag, extra positional
// arguments, and numbers with a '-', a hex prefix, an overflow past 2^64−1 or no digits. Format
// names match case-sensitively, a non-UTF-8 plugin name is refused, and --threshold is not a
// report option.
TEST(CommandLine, HelpVersionAndUsageErrorsEndWithTheirStatus) {
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{}, 2},
      {{"--version"}, 0},
      {{"-V"}, 0},
      {{"--help"}, 0},
      {{"help", "check"}, 0},
      {{"report", "-h"}, 0},
      {{"check", "--version"}, 2},
      {{"--plugin", "rust", "check"}, 2},
      {{"lint"}, 2},
      {{"check", "--plugin", "a", "--plugin", "b"}, 2},
      {{"check", "--exit-zero", "--exit-zero"}, 2},
      {{"check", "--exit-zero=yes"}, 2},
      {{"check", "a", "b"}, 2},
      {{"check", "--top"}, 2},
      {{"check", "--top", "-1"}, 2},
      {{"check", "--top", "0x10"}, 2},
      {{"check", "--top", "18446744073709551616"}, 2},
      {{"check", "--top="}, 2},
      {{"check", "--git.dirty-files=4294967296"}, 2},
      {{"check", "--git.dirty-files=-1"}, 2},
      {{"check", "--output-format", "HUMAN"}, 2},
      {{"check", "--plugin", "\xff"}, 2},
      {{"report", "--threshold", "file.hk=1"}, 2},
  };
  for (const auto& [args, status] : cases) {
    auto outcome = parse_arguments(args);
    EXPECT_FALSE(outcome.cli);
    EXPECT_EQ(outcome.exit_status, status) << testing::PrintToString(args);
    EXPECT_EQ(outcome.standard_output.empty(), status != 0);
    EXPECT_EQ(outcome.standard_error.empty(), status == 0);
  }
}

TEST(CommandLine, SpecialValuesStayValues) {
  // Leading zeros read as decimal (010 is 10), a '+' sign is accepted, and 2^64−1 still fits.
  // After "--" a dash-led word is the input, and the input path is not checked for UTF-8.
  EXPECT_EQ(check_of({"check", "--top", "010"}).top, 10u);
  EXPECT_EQ(check_of({"check", "--top=+5"}).top, 5u);
  EXPECT_EQ(check_of({"check", "--top", "18446744073709551615"}).top, 18446744073709551615u);
  EXPECT_EQ(check_of({"check", "--", "--odd-dir"}).analyze.input, "--odd-dir");
  EXPECT_EQ(check_of({"check", "\xff-dir"}).analyze.input, "\xff-dir");  // paths are taken as given
}

// A misspelled option or subcommand gets the closest valid name quoted, and an unknown value lists
// the accepted ones.
TEST(CommandLine, UsageErrorSuggestsAndListsPossibleValues) {
  EXPECT_NE(parse_arguments({"check", "--treshold", "x"}).standard_error.find("'--threshold'"), std::string::npos);
  EXPECT_NE(parse_arguments({"chek"}).standard_error.find("'check'"), std::string::npos);
  EXPECT_NE(parse_arguments({"check", "--output-format=x"}).standard_error.find("human, json, github, sarif"),
            std::string::npos);
}
