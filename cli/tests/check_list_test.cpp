/*
 * Tests baseline comparison, ordering by weight, target naming, the violations error, and writing
 * to a standard output whose pipe reader is gone. Findings are built with a fixed group, graph and
 * no line, so only rule, location, weight and message vary. labels turns a list into
 * "rule@location" strings for comparison.
 */
#include <unistd.h>

#include <csignal>
#include <limits>

#include <gtest/gtest.h>

#include "check/violation_list.hpp"
#include "target_name.hpp"
#include "quorvix/cli/write_stdout.hpp"

namespace quorvix::cli {
namespace {

Violation finding(std::string rule, std::string location, double weight = 1.0, std::string message = "m") {
  return {std::move(rule), "CPL", "files", std::move(location), std::nullopt, std::move(message), weight};
}

std::vector<std::string> labels(const std::vector<Violation>& list) {
  std::vector<std::string> out;
  for (const auto& v : list) out.push_back(v.rule + "@" + v.location);
  return out;
}

// A current finding matches a baseline entry by rule and location alone. Same keys give neutral, a
// lost baseline key gives improved, and any unmatched key gives degraded. Duplicates of a new key
// are each reported, and the same location under another rule counts as new, as does anything
// against an empty baseline.
TEST(KeepNewViolations, KeyIsRuleAndLocationOnly) {
  const std::vector<Violation> baseline = {finding("threshold.file.hk", "a", 1.1, "hk 11"),
                                           finding("cycle.mutual", "b")};
  struct Case {
    std::vector<Violation> current;
    std::vector<std::string> fresh;
    std::string verdict;
  };
  const Case cases[] = {
      {baseline, {}, "neutral"},
      // Value and message changed, line moved: still the same finding.
      {{finding("threshold.file.hk", "a", 2.0, "hk 20"), {"cycle.mutual", "CYC", "files", "b", 9u, "m", 2.0}},
       {},
       "neutral"},
      {{finding("threshold.file.hk", "a")}, {}, "improved"},
      {{finding("threshold.file.hk", "a"), finding("threshold.file.hk", "c"), finding("threshold.file.hk", "c")},
       {"threshold.file.hk@c", "threshold.file.hk@c"},
       "degraded"},
      {{finding("threshold.file.loc", "a")}, {"threshold.file.loc@a"}, "degraded"},
  };
  for (const auto& c : cases) {
    BaselineOutcome outcome = keep_new_violations(c.current, baseline);
    EXPECT_EQ(labels(outcome.new_violations), c.fresh);
    EXPECT_EQ(outcome.verdict, c.verdict);
  }
  EXPECT_EQ(keep_new_violations({finding("x", "a")}, {}).verdict, "degraded");
}

// Sorting is by descending weight, with ties kept in input order: infinity leads, c2 comes before
// t4 at 3.0, and c1 before t1 at 2.0.
TEST(OrderByWeight, HighestFirstStableInfinityLeads) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Violation> list = {finding("c1", "", 2.0), finding("c2", "", 3.0), finding("t1", "", 2.0),
                                 finding("t2", "", inf), finding("t3", "", 0.5), finding("t4", "", 3.0)};
  order_by_weight(list);
  EXPECT_EQ(labels(list), (std::vector<std::string>{"t2@", "c2@", "t4@", "c1@", "t1@", "t3@"}));
}

// A trailing "..", a lone "/", empty text and a non-UTF-8 last part each give the fallback
// "workspace".
TEST(TargetName, LastComponentOrTheFallback) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/home/u/shop", "shop"},   {"/home/u/My Shop/", "My Shop"}, {"/home/u/shop/.", "shop"},
      {"/home/./u//", "u"},       {"/", "workspace"},              {"", "workspace"},
      {"/home/..", "workspace"},  {"/home/\xff", "workspace"},
  };
  for (const auto& [target, name] : cases) EXPECT_EQ(target_name(target, "workspace"), name) << target;
}

// The count is put in front of the text with one space, and the error carries no causes.
TEST(ViolationsError, CountAndTextWithoutCauses) {
  auto error = violations_error(3, "violation(s) found");
  EXPECT_EQ(error.message(), "3 violation(s) found");
  EXPECT_TRUE(error.causes().empty());
}

// Standard output redirected into a pipe whose reading end is closed.
TEST(WriteStdout, ClosedPipeIsAnErrorNotASignal) {
  // With SIGPIPE ignored, writing to the dead pipe fails with EPIPE instead of killing the test
  // process.
  auto previous = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // Standard output is saved and restored before any assertion, so failure messages are not
  // written into the closed pipe.
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  ::close(ends[1]);
  std::optional<plugin_api::Error> caught;
  try {
    write_stdout("text\n");
  } catch (const plugin_api::Error& error) {
    caught = error;
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::signal(SIGPIPE, previous);
  ASSERT_TRUE(caught);
  EXPECT_EQ(caught->message(), "writing to standard output");
  // The cause carries the system's text for the failed write, so the broken pipe is reported as an
  // ordinary error.
  EXPECT_EQ(caught->causes(), (std::vector<std::string>{"Broken pipe (os error 32)"}));
}

}  // namespace
}  // namespace quorvix::cli
