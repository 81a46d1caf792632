#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/word_sieve.hpp"

namespace quorvix::metrics {
namespace {

// The top-level statements of a source, asked about in order.
std::vector<bool> statements_that_may_hold(std::string_view source) {
  const Tree tree = parse_source(LANG::Javascript, source);
  WordSieve sieve(source, {"require", "import"});
  std::vector<bool> answers;
  const TSNode root = tree.get_root();
  for (std::uint32_t i = 0; i < ts_node_child_count(root); ++i) answers.push_back(sieve.may_hold(ts_node_child(root, i)));
  return answers;
}

TEST(WordSieve, KeepsSubtreesThatHoldAWordOrAnError) {
  EXPECT_EQ(statements_that_may_hold("one();\ntwo(require);\nthree(\"import\");\nfour();\n"),
            (std::vector<bool>{false, true, true, false}));
  // Where the parser recovered, a keyword may be missing from the text.
  EXPECT_EQ(statements_that_may_hold("one();\nbroken((;\nfour();\n"), (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace quorvix::metrics
