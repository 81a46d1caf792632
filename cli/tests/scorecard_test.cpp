/*
 * Tests build_scorecard, which renders a text scorecard of threshold breaches for one level graph,
 * filtered by a severity list, an optional row count and an optional preset name. Most cases
 * compare against golden files built from the shared fixture snapshot. Hand-built graphs check
 * row-number alignment and the escaping of control characters. Empty selections yield a header
 * plus a notice, and an unknown preset throws with the known names listed.
 */
#include "quorvix/cli/scorecard.hpp"

#include <gtest/gtest.h>

#include "report_fixture.hpp"

namespace quorvix::cli {
namespace {

using testing::error_text;
using testing::expect_golden;
using testing::fixture_snapshot;

// One golden file and the three arguments that vary between cases; std::nullopt means the option
// is not given.
struct ScorecardCase {
  const char* golden;
  std::vector<Severity> severities;
  std::optional<std::size_t> top;
  std::optional<std::string> preset;
};

TEST(BuildScorecard, MatchesGoldenScorecards) {
  auto snapshot = fixture_snapshot();
  const auto& level = snapshot.graphs.at("files");
  const std::vector<Severity> both{Severity::warning, Severity::info};
  // These cover each severity filter, a top of 2 and of 0, and presets with and without a top,
  // including an automatic-only selection with top 0.
  const ScorecardCase cases[] = {
      {"scorecard-default.txt", both, std::nullopt, std::nullopt},
      {"scorecard-info.txt", {Severity::info}, std::nullopt, std::nullopt},
      {"scorecard-warning-top-2.txt", {Severity::warning}, 2, std::nullopt},
      {"scorecard-top-0.txt", {Severity::automatic}, 0, std::nullopt},
      {"scorecard-MISU.txt", both, std::nullopt, "MISU"},
      {"scorecard-ADP.txt", both, std::nullopt, "ADP"},
      {"scorecard-ADP-top-2.txt", both, 2, "ADP"},
      {"scorecard-ADP-top-0.txt", both, 0, "ADP"},
      {"scorecard-FANOUT-info.txt", {Severity::info}, std::nullopt, "FANOUT"},
  };
  for (const auto& c : cases) {
    // Names the golden file in any failure, since all cases share one loop.
    SCOPED_TRACE(c.golden);
    expect_golden(c.golden, build_scorecard(snapshot.plugin, level, snapshot.presets, c.severities, c.top, c.preset));
  }
}

TEST(BuildScorecard, GivenPresetRowsWithoutModulesOrValues) {
  auto snapshot = fixture_snapshot();
  auto level = snapshot.graphs.at("files");
  const std::vector<Severity> both{Severity::warning, Severity::info};
  // No metric values at all: the top module is named without a value, WORST MODULES shows the label alone.
  auto presets = snapshot.presets;
  // The fixture nodes carry no "mi" values, so this preset's row and WORST MODULES have no value
  // to print.
  presets.push_back({"MI", "MI", "MI — Maintainability", "Keep it maintainable.", std::nullopt, "mi", {}});
  expect_golden("scorecard-MI.txt", build_scorecard("typescript", level, presets, both, 2, "MI"));
  // No cycle members: the row has no top module and WORST MODULES no cycle.
  level.cycles.clear();
  for (auto& node : level.nodes) node.attributes.erase("cycle");
  expect_golden("scorecard-ADP-no-cycles.txt", build_scorecard("typescript", level, snapshot.presets, both,
                                                               std::nullopt, "ADP"));
}

TEST(BuildScorecard, WithoutBreachesOnlyTheHeaderAndTheNotice) {
  auto snapshot = fixture_snapshot();
  const auto& level = snapshot.graphs.at("files");
  // An empty severity list selects nothing; the header still counts the level's files, 7 in the
  // fixture and 0 in an empty graph.
  EXPECT_EQ(build_scorecard("typescript", level, snapshot.presets, {}, std::nullopt, std::nullopt),
            "scorecard  (typescript, 7 files)\n\nNo threshold breaches for the selected severity.\n");
  EXPECT_EQ(build_scorecard("python", graph::LevelGraph{}, {}, {Severity::automatic}, std::nullopt, std::nullopt),
            "scorecard  (python, 0 files)\n\nNo threshold breaches for the selected severity.\n");
}

// Thresholds {0, 0} make every node breach at warning, and a top of 100 shows all 100 rows. Node i
// has loc 1000 - i, so rank 9 is f1008 with 992. Rank numbers are padded to width two (" 9", "10")
// and grow to "100" without shifting the rest. Module names are shown without the "{target}/"
// prefix.
TEST(BuildScorecard, RowNumbersAlignInTwoColumnsAndGrowPastThem) {
  graph::LevelGraph level;
  level.node_attributes["loc"] = plugin_api::AttributeSpec::make(plugin_api::ValueType::Int, "Lines");
  level.node_attributes["loc"].thresholds = plugin_api::Thresholds{0, 0};
  for (int i = 0; i < 100; ++i) {
    plugin_api::Node node{"{target}/f" + std::to_string(1000 + i), "file", "f", {}, {}};
    node.attributes["loc"] = std::int64_t{1000 - i};
    level.nodes.push_back(node);
  }
  std::vector<plugin_api::Preset> presets{{"LOC", "LOC", "LOC — Lines", "p", std::nullopt, "loc", {}}};
  std::string text = build_scorecard("rust", level, presets, {Severity::warning}, 100, std::nullopt);
  EXPECT_NE(text.find("\n 9 ⚠ f1008  Lines 992\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n10 ⚠ f1009  Lines 991\n"), std::string::npos);
  EXPECT_NE(text.find("\n100 ⚠ f1099  Lines 901\n"), std::string::npos);
}

TEST(BuildScorecard, ControlCharactersInModuleNamesAreEscaped) {
  graph::LevelGraph level;
  level.node_attributes["loc"] = plugin_api::AttributeSpec::make(plugin_api::ValueType::Int, "Lines");
  level.node_attributes["loc"].thresholds = plugin_api::Thresholds{0, 0};
  plugin_api::Node node{"{target}/a\x1b[2J.js", "file", "a", {}, {{"loc", std::int64_t{9}}}};
  level.nodes.push_back(node);
  std::vector<plugin_api::Preset> presets{{"LOC", "LOC", "LOC — Lines", "p", std::nullopt, "loc", {}}};
  // Both the plugin name in the header and the module id carry a raw escape byte.
  std::string text = build_scorecard("java\x1bscript", level, presets, {Severity::warning}, std::nullopt, std::nullopt);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("scorecard  (java\\u{1b}script, 1 files)\n")) << text;
  EXPECT_NE(text.find("  a\\u{1b}[2J.js (Lines 9)\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 1 ⚠ a\\u{1b}[2J.js  Lines 9\n"), std::string::npos) << text;
}

TEST(BuildScorecard, UnknownPresetIsAnError) {
  auto snapshot = fixture_snapshot();
  // The message lists every preset of the fixture snapshot in its order.
  EXPECT_EQ(error_text([&] {
              build_scorecard("typescript", snapshot.graphs.at("files"), snapshot.presets, {Severity::info},
                              std::nullopt, "SRP2");
            }),
            "unknown --preset 'SRP2'. Known presets: CPX, ADP, SRP, LoD, MISU, FANOUT");
}

}  // namespace
}  // namespace quorvix::cli
