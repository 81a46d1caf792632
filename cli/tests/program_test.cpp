/*
 * Checks three command-line helpers: the error report that prints an error with its chain of
 * causes, the echo of the remembered process arguments as a command, and the conversion of elapsed
 * time into whole milliseconds.
 */
#include <gtest/gtest.h>

#include "quorvix/cli/program.hpp"
#include "quorvix/cli/timer.hpp"

using namespace quorvix::cli;
using quorvix::plugin_api::Error;
using namespace std::chrono_literals;

TEST(Program, ErrorReportWithoutCauses) { EXPECT_EQ(error_report(Error("boom")), "Error: boom\n"); }

TEST(Program, ErrorReportWithOneCause) {
  EXPECT_EQ(error_report(Error("no such file").context("input not found: x")),
            "Error: input not found: x\n\nCaused by:\n    no such file\n");
}

// Contexts stack outward, so the last one added heads the report and the causes are numbered from
// 0; a cause's second line is aligned under the text of its first.
TEST(Program, ErrorReportNumbersSeveralCausesAndIndentsTheirLines) {
  Error error = Error("line one\nline two").context("parsing q.toml").context("configuration error");
  EXPECT_EQ(error_report(error),
            "Error: configuration error\n\nCaused by:\n"
            "    0: parsing q.toml\n"
            "    1: line one\n"
            "       line two\n");
}

TEST(Program, CommandTextEchoesArgumentsUnquoted) {
  const char* argv[] = {"/usr/local/bin/quorvix", "check", "my dir", "--top=3"};
  remember_process_args(4, argv);
  EXPECT_EQ(command_text(), "quorvix check my dir --top=3");
  const char* bare[] = {"./quorvix", "check"};
  remember_process_args(2, bare);
  EXPECT_EQ(command_text(), "quorvix check");
}

// 1999900 µs is 1999.9 ms and reads 1999, so the fraction is dropped and never rounded up.
TEST(Program, ElapsedMillisecondsAreTruncated) {
  EXPECT_EQ(elapsed_ms(1999900us), 1999u);
  EXPECT_EQ(elapsed_ms(999us), 0u);
  EXPECT_EQ(stage_ms(Timer("stage")) < 1000u, true);
}
