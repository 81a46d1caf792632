#include "text_numbers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvix::graph {
namespace {

// Enough texts to grow the table several times, each seen again, some only as repeats of the
// text before them, and an empty one.
std::vector<std::string> texts_with_repeats() {
  std::vector<std::string> texts{""};
  for (int i = 0; i < 5000; ++i) {
    texts.push_back("/home/dev/project/pkg" + std::to_string(i % 7) + "/src/module_" + std::to_string(i) + ".py");
    texts.push_back(texts.back());
    texts.push_back("/home/dev/project/pkg" + std::to_string(i % 7) + "/src/module_" + std::to_string(i / 3) + ".py");
  }
  texts.push_back("");
  return texts;
}

TEST(TextNumbers, NumbersDistinctTextsInOrderOfFirstSightAcrossGrowth) {
  const std::vector<std::string> texts = texts_with_repeats();
  std::map<std::string, std::uint32_t> expected;
  for (const auto& text : texts) expected.emplace(text, static_cast<std::uint32_t>(expected.size()));

  TextNumbers table;
  std::vector<std::uint32_t> seen;
  table.number_each(texts.size(), [&](std::size_t i) -> std::string_view { return texts[i]; },
                    [&](std::size_t, std::uint32_t number) { seen.push_back(number); });
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(seen[i], expected.at(texts[i])) << i;
  for (const auto& [text, number] : expected) {
    EXPECT_EQ(table.text(number), text);
    EXPECT_EQ(table.find(text), number);
    EXPECT_EQ(table.number(text), number);
  }
  EXPECT_EQ(table.find("/home/dev/project/pkg0/src/module_5000.py"), std::nullopt);

  // The map is in byte order, so its positions are the ranks.
  const std::vector<std::uint32_t> rank = table.byte_order_ranks();
  std::uint32_t position = 0;
  for (const auto& [text, number] : expected) EXPECT_EQ(rank[number], position++) << text;
}

}  // namespace
}  // namespace quorvix::graph
