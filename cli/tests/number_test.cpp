#include "quorvix/cli/number.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quorvix/plugin_api/error.hpp"

using quorvix::cli::parse_number;

TEST(ParseNumber, ReadsSeparatorsSuffixesAndFloatForms) {
  const std::pair<const char*, double> cases[] = {
      {"1.5M", 1500000}, {"5_000_000", 5000000}, {"2g", 2000000000}, {"5m", 5000000}, {"1e3k", 1000000},
      {"-5", -5},        {" 5k ", 5000},         {".5", 0.5},        {"5.", 5},       {"0.5K", 500},
      {"1E-2", 0.01},    {"\u00A05\u3000", 5},   {"500", 500},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(parse_number(text), expected) << text;
  EXPECT_TRUE(std::isinf(parse_number("-Infinity")));
  EXPECT_TRUE(std::isinf(parse_number("inf")));
}

TEST(ParseNumber, FailureNamesTheTextAsGivenWithTheCause) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "cannot parse float from empty string"}, {"_", "cannot parse float from empty string"},
      {"k", "cannot parse float from empty string"}, {"5 K", "invalid float literal"},
      {"5KK", "invalid float literal"},              {"0x10", "invalid float literal"},
      {"1,000", "invalid float literal"},            {"e5", "invalid float literal"},
      // A limit of nan would compare false with every value and switch its rule off.
      {"nan", "invalid float literal"},              {"-NaN", "invalid float literal"},
      {"nan_K", "invalid float literal"},
  };
  for (auto [text, cause] : cases) {
    try {
      parse_number(text);
      ADD_FAILURE() << text;
    } catch (const quorvix::plugin_api::Error& error) {
      EXPECT_EQ(error.chain(), (std::vector<std::string>{
                                   std::string("invalid number ") + text +
                                       " (expected e.g. 500000, 5_000_000, 5K, 1.5M)",
                                   cause}));
    }
  }
}
