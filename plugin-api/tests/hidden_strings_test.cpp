#include "quorvix/plugin_api/hidden_strings.hpp"

#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorvix::plugin_api::text {
namespace {

TEST(HiddenStrings, MasksEveryStretchCoveredByAHiddenStringAsOne) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> hidden;
    const char* shown;
  } cases[] = {
      {"every occurrence", "a SECRET b SECRET", {"SECRET"}, "a … b …"},
      {"a string holding a shorter one is masked whole, in either order", "x SECRETlong y",
       {"SECRET", "SECRETlong"}, "x … y"},
      {"the shorter one alone elsewhere", "SECRET, SECRETlong", {"SECRETlong", "SECRET"}, "…, …"},
      {"overlapping strings leave no piece of either", "an x y z", {"x y", "y z"}, "an …"},
      {"a value quoted with backticks inside", "invalid source `x`SECRET`y`", {"x`SECRET`y"}, "invalid source `…`"},
      {"a value spanning a URL", "see https://u:tok@host/x now", {"see https://u:tok@host/x now"}, "…"},
      {"the debugging form of a value with quotes and a line feed", "string \"a\\\"b\\nc\", expected u32",
       {"a\"b\nc"}, "string \"…\", expected u32"},
      {"a value over several lines as written", "1\nline one\nline two\n2", {"line one\nline two"}, "1\n…\n2"},
      {"non-ASCII text", "clé «SECRÉT» x", {"SECRÉT"}, "clé «…» x"},
      {"empty strings and strings longer than the text hide nothing", "short", {"", "much longer than the text"},
       "short"},
      {"no strings", "text", {}, "text"},
      {"not within a longer word", "package `p v0.1.0 (/w/p)` at line 10", {"p", "0.1.0", "line 1"},
       "package `… v0.1.0 (/w/…)` at line 10"},
      {"a shorter string at a word's edge where the longer one is within a word", "xab ab", {"ab", "b"}, "xab …"},
      {"overlapping occurrences within a run of one byte", "1 aaaaaaaaaaa 2", {"aaaaaaaa"}, "1 … 2"},
      {"a string of 8 bytes or more within a word", "package `private v0.1.0-SECRETpre9 (/w)` 1234567x",
       {"0.1.0-SECRETpre9", "1234567"}, "package `private v… (/w)` 1234567x"},
  };
  for (const Case& c : cases) EXPECT_EQ(without_hidden_strings(c.text, c.hidden), c.shown) << c.name;
}

// The set of every string of a few large manifests against a relayed text of the bound's size.
TEST(HiddenStrings, MasksFromALargeSet) {
  std::vector<std::string> hidden;
  for (int i = 0; i < 100000; ++i) hidden.push_back(fmt::format("value-{}-of-a-manifest", i));
  hidden.emplace_back("value-");  // a prefix of every other one
  std::string text;
  while (text.size() < 16 * 1024) text += fmt::format("line about value-{}-of-a-manifest and more\n", text.size());
  const std::string shown = without_hidden_strings(text, hidden);
  EXPECT_EQ(shown.find("value-"), std::string::npos);
  EXPECT_NE(shown.find("line about …"), std::string::npos);
}

// A text that holds every pair of letters lets every string of letters pass a filter on the bytes
// it holds, but only the strings it holds may cost anything to mask.
TEST(HiddenStrings, FindsTheStringsATextHoldsAmongAMillionItDoesNot) {
  std::string text = "path ";
  for (char first = 'a'; first <= 'z'; ++first) {
    for (char second = 'a'; second <= 'z'; ++second) text += {first, second};
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> hidden(1'000'000, std::string(13, 'a'));
  for (std::string& value : hidden) {
    for (char& c : value) c = static_cast<char>(letter(random));
  }
  hidden.push_back(text.substr(100, 13));
  EXPECT_EQ(without_hidden_strings(text, hidden), text.substr(0, 100) + "…" + text.substr(113));
}

}  // namespace
}  // namespace quorvix::plugin_api::text
