/*
 * Checks how violations are gathered from the "files" level of a graph. Cycle groups come first:
 * each is placed at its first edge inside the group and is capped by a per-kind budget. Per-node
 * metric thresholds follow. The tests also cover how switching off cycle kinds prunes groups and
 * node markers, how rule ids map to catalogue entries and tuning hints, and how violations are
 * written as JSON. The helpers build minimal nodes, edges and rule configs, so each test sets only
 * the fields it checks.
 */
#include "quorvix/cli/violations.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorvix::cli {
namespace {

using graph::CycleGroup;
using graph::LevelGraph;
using plugin_api::AttrMap;
using plugin_api::Edge;
using plugin_api::Node;

// The id is repeated as the third field, and the kind defaults to "file", so tests that check
// skipping must pass "external" explicitly.
Node node(std::string id, AttrMap attributes = {}, std::string kind = "file") {
  return Node{id, std::move(kind), id, std::nullopt, std::move(attributes)};
}

// Every edge has the same relation. The line is optional because a cycle violation takes its line
// from whichever edge is chosen as its location.
Edge edge(std::string source, std::string target, std::optional<std::uint32_t> line = std::nullopt) {
  return Edge{std::move(source), std::move(target), "uses", line, {}};
}

// collect_violations reads only the "files" entry of the map, so this wraps a single level under
// that key.
std::map<std::string, LevelGraph> files(LevelGraph level) { return {{"files", std::move(level)}}; }

// The first budget applies to mutual groups and the second to chain groups.
RulesConfig budgets(CycleBudget mutual, CycleBudget chain) {
  RulesConfig rules;
  rules.cycles = {mutual, chain};
  return rules;
}

std::vector<std::string> messages(const std::vector<Violation>& violations) {
  std::vector<std::string> out;
  for (const auto& v : violations) out.push_back(v.message);
  return out;
}

// The group sits under "modules" rather than "files", so it is never examined.
TEST(CollectViolations, NoFilesLevelGivesNothing) {
  LevelGraph level;
  level.cycles = {{"mutual", {"a", "b"}}};
  EXPECT_TRUE(collect_violations({{"modules", level}}, RulesConfig{}).empty());
}

TEST(CollectViolations, MutualCycleTakesTheFirstInnerEdgeAsLocation) {
  LevelGraph level;
  level.nodes = {node("a"), node("b")};
  level.edges = {edge("a", "x", 3), edge("b", "a", 7), edge("a", "b", 2)};
  level.cycles = {{"mutual", {"a", "b"}}};
  auto found = collect_violations(files(level), RulesConfig{});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (Violation{"cycle.mutual", "CYC", "files", "b", 7u, "mutual cycle between a ↔ b", 2.0}));
}

TEST(CollectViolations, GroupsSharingMembersEachTakeTheirOwnFirstInnerEdge) {
  LevelGraph level;
  // For {a,b}, b→c and a→c leave the group, so a→b gives a@3. For {b,c}, b→c comes first, giving
  // b@1. For {a,d}, no edge lies inside, so it falls back to its first member with no line.
  level.edges = {edge("b", "c", 1), edge("a", "c", 2), edge("a", "b", 3), edge("c", "b", 4), edge("b", "a", 5)};
  level.cycles = {{"mutual", {"a", "b"}}, {"mutual", {"b", "c"}}, {"mutual", {"a", "d"}}};
  std::vector<std::pair<std::string, std::optional<std::uint32_t>>> locations;
  for (const auto& found : collect_violations(files(level), RulesConfig{})) locations.emplace_back(found.location, found.line);
  EXPECT_EQ(locations, (std::vector<std::pair<std::string, std::optional<std::uint32_t>>>{
                           {"a", 3u}, {"b", 1u}, {"a", std::nullopt}}));
}

TEST(CollectViolations, BudgetCapsTheGroupCountAndReportsEveryGroupOfAnOverBudgetKind) {
  LevelGraph level;
  level.cycles = {{"mutual", {"a", "b"}}, {"mutual", {"c", "d"}}, {"chain", {"e", "f", "g"}}, {"mutual", {"h", "i"}}};
  // Three mutual groups exceed the budget of 2, so every mutual group is reported with the count.
  // The single chain group only equals its budget of 1, so it is not reported.
  auto over = collect_violations(files(level), budgets(CycleBudget::allow(2), CycleBudget::allow(1)));
  EXPECT_EQ(messages(over), (std::vector<std::string>{"mutual cycle between a ↔ b  (over budget: 3 > 2)",
                                                      "mutual cycle between c ↔ d  (over budget: 3 > 2)",
                                                      "mutual cycle between h ↔ i  (over budget: 3 > 2)"}));
  // Two mutual groups now equal the budget exactly, and nothing is reported because the limit is
  // strictly "greater than".
  level.cycles.pop_back();
  EXPECT_TRUE(collect_violations(files(level), budgets(CycleBudget::allow(2), CycleBudget::allow(1))).empty());
}

TEST(CollectViolations, CycleMessagesShowAtMostFourMembers) {
  struct Case {
    CycleGroup group;
    std::string rule, group_name, message;
  };
  // Four chain members are shown in full, closed by "(back to start)". Five members show the first
  // four plus the total. The unknown kind "ring" gets rule cycle.unknown, group "?", ↔ separators,
  // and a "(+N more)" count past four members.
  const Case cases[] = {
      {{"chain", {"a", "b", "c", "d"}}, "cycle.chain", "CYC", "chain cycle: a → b → c → d → (back to start)"},
      {{"chain", {"a", "b", "c", "d", "e"}}, "cycle.chain", "CYC", "chain cycle: a → b → c → d → … (5 nodes total)"},
      {{"ring", {"a", "b", "c", "d", "e", "f"}}, "cycle.unknown", "?", "cycle: a ↔ b ↔ c ↔ d (+2 more)"},
      {{"ring", {"a", "b"}}, "cycle.unknown", "?", "cycle: a ↔ b"},
  };
  for (const auto& c : cases) {
    LevelGraph level;
    level.cycles = {c.group};
    // An unknown kind is held to a budget of 0 whatever the configured budgets say.
    auto found = collect_violations(files(level), budgets(CycleBudget::allow(5), CycleBudget::off()));
    ASSERT_EQ(found.size(), 1u) << c.message;
    EXPECT_EQ(found[0].rule, c.rule);
    EXPECT_EQ(found[0].group, c.group_name);
    EXPECT_EQ(found[0].message, c.message);
    EXPECT_EQ(found[0].location, "a") << "no edge inside the group: the first member";
    EXPECT_EQ(found[0].line, std::nullopt);
    // With no edges in the level, the weight is simply the number of members.
    EXPECT_EQ(found[0].weight, static_cast<double>(c.group.nodes.size()));
  }
}

TEST(CollectViolations, GroupWithoutMembersHasAnEmptyLocation) {
  LevelGraph level;
  // An empty group is still reported, with an empty location and weight 0.
  level.cycles = {{"mutual", {}}};
  auto found = collect_violations(files(level), RulesConfig{});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].location, "");
  EXPECT_EQ(found[0].weight, 0.0);
}

TEST(ApplyCycleRules, RemovesOnlySwitchedOffKindsAndTheirTextMarkers) {
  LevelGraph level;
  level.nodes = {node("a", {{"cycle", std::string("mutual")}}), node("b", {{"cycle", std::string("chain")}}),
                 node("c", {{"cycle", true}})};
  level.cycles = {{"mutual", {"a", "x"}}, {"chain", {"b", "y", "z"}}, {"mutual", {"p", "q"}}};

  LevelGraph unchanged = level;
  // The default CycleRules switch nothing off.
  apply_cycle_rules(unchanged, CycleRules{});
  EXPECT_EQ(unchanged.cycles.size(), 3u);

  // With mutual switched off, both mutual groups go and a's text marker "mutual" is erased. b's
  // "chain" marker stays, and c's marker stays because it is a boolean, not text.
  apply_cycle_rules(level, CycleRules{CycleBudget::off(), CycleBudget{}});
  ASSERT_EQ(level.cycles.size(), 1u);
  EXPECT_EQ(level.cycles[0].kind, "chain");
  EXPECT_FALSE(level.nodes[0].attributes.count("cycle"));
  EXPECT_EQ(level.nodes[1].attributes.at("cycle"), plugin_api::AttrValue(std::string("chain")));
  EXPECT_EQ(level.nodes[2].attributes.at("cycle"), plugin_api::AttrValue(true));

  // Once chain is off as well, b's marker is removed too. c's boolean marker survives, yet nothing
  // is collected.
  apply_cycle_rules(level, CycleRules{CycleBudget::off(), CycleBudget::off()});
  EXPECT_TRUE(level.cycles.empty());
  EXPECT_FALSE(level.nodes[1].attributes.count("cycle"));
  EXPECT_TRUE(collect_violations(files(level), RulesConfig{}).empty());
}

TEST(CollectViolations, LimitsAreStrictAndRoundHalfToEven) {
  struct Case {
    plugin_api::AttrValue value;
    double limit;
    std::string message;  // empty: no violation
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 20 against 20 is not over, since the check is strict. 20.5 prints as 20 (half to even), and
  // 20.5/20 = 1.025 prints as 1.0. 30/20 gives 1.5. A limit of 0 gives an infinite ratio. The
  // string "12" and the boolean are not numeric, so they are ignored.
  const Case cases[] = {
      {std::int64_t{20}, 20, ""},
      {20.5, 20, "cyclomatic complexity 20 exceeds limit 20 (1.0× over budget)"},
      {std::int64_t{30}, 20, "cyclomatic complexity 30 exceeds limit 20 (1.5× over budget)"},
      {std::int64_t{1}, 0, "cyclomatic complexity 1 exceeds limit 0 (inf× over budget)"},
      {std::string("12"), 1, ""},
      {true, 0, ""},
  };
  for (const auto& c : cases) {
    LevelGraph level;
    level.nodes = {node("n", {{"cyclomatic", c.value}})};
    RulesConfig rules;
    rules.thresholds.file.cyclomatic = c.limit;
    auto found = collect_violations(files(level), rules);
    if (c.message.empty()) {
      EXPECT_TRUE(found.empty()) << c.limit;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.message;
    EXPECT_EQ(found[0].message, c.message);
    EXPECT_EQ(found[0].rule, "threshold.file.cyclomatic");
    EXPECT_EQ(found[0].group, "CPX");
    EXPECT_EQ(found[0].location, "n");
    EXPECT_EQ(found[0].line, std::nullopt);
    // The weight is only pinned down for the limit of 0, where it is infinite.
    if (c.limit == 0) {
      EXPECT_EQ(found[0].weight, inf);
    }
  }
}

TEST(CollectViolations, CyclesFirstThenNodeByNodeInMetricOrderSkippingExternals) {
  LevelGraph level;
  AttrMap all = {{"loc", std::int64_t{900}},   {"fan_out", std::int64_t{30}},   {"fan_in", std::int64_t{40}},
                 {"cognitive", std::int64_t{50}}, {"cyclomatic", std::int64_t{60}}, {"hk", std::int64_t{70000}}};
  // ext:lib is skipped by its kind and b by its external=true attribute, even though b's loc of
  // 900 exceeds 10. c has external=false and is kept.
  level.nodes = {node("a", all), node("ext:lib", all, "external"),
                 node("b", {{"external", true}, {"loc", std::int64_t{900}}}),
                 node("c", {{"external", false}, {"loc", std::int64_t{901}}})};
  level.cycles = {{"mutual", {"a", "c"}}};
  RulesConfig rules;
  rules.thresholds.file = {10, 10, 10, 10, 10, 10};
  auto found = collect_violations(files(level), rules);
  std::vector<std::string> order;
  for (const auto& v : found) order.push_back(v.rule + "@" + v.location);
  // The cycle comes first and is placed at a, its first member, because there are no edges. Then
  // come a's six metrics in a fixed order that is not alphabetical, then c's loc. Node order
  // follows level.nodes.
  EXPECT_EQ(order, (std::vector<std::string>{"cycle.mutual@a", "threshold.file.hk@a", "threshold.file.cyclomatic@a",
                                             "threshold.file.cognitive@a", "threshold.file.fan_in@a",
                                             "threshold.file.fan_out@a", "threshold.file.loc@a",
                                             "threshold.file.loc@c"}));
  // The ratio is printed with one decimal: 70000/10 = 7000.0 and 901/10 = 90.1.
  EXPECT_EQ(found[1].message, "Henry-Kafura hk 70000 exceeds limit 10 (7000.0× over budget)");
  EXPECT_EQ(found[4].message, "fan-in 40 exceeds limit 10 (4.0× over budget)");
  EXPECT_EQ(found[5].message, "fan-out 30 exceeds limit 10 (3.0× over budget)");
  EXPECT_EQ(found[7].message, "source loc 901 exceeds limit 10 (90.1× over budget)");
  EXPECT_EQ(found[3].group, "CPX");
  EXPECT_EQ(found[7].group, "SIZ");
}

TEST(RuleCatalogue, LookupAndTuneHints) {
  // Both the full rule id and the bare metric name find an entry, and the entry's id is the bare
  // name.
  EXPECT_EQ(rule_info("threshold.file.fan_out")->id, "fan_out");
  EXPECT_EQ(rule_info("threshold.file.hk")->title, "Henry-Kafura coupling");
  EXPECT_EQ(rule_info("loc")->group, "SIZ");
  EXPECT_EQ(rule_info("cycle.chain")->title, "Chain dependency cycle");
  // An unknown cycle kind, a metric name placed under the cycle prefix, and a metric missing from
  // the catalogue all find nothing.
  EXPECT_FALSE(rule_info("cycle.unknown"));
  EXPECT_FALSE(rule_info("cycle.hk"));
  EXPECT_FALSE(rule_info("threshold.file.sloc"));
  EXPECT_EQ(tune_hint("threshold.file.fan_out"),
            "set with --threshold file.fan_out=N   ·   rules.thresholds.file.fan_out in quorvix.toml");
  EXPECT_EQ(tune_hint("cycle.chain"), "disable with --cycle-rule chain=off   ·   rules.cycles.chain in quorvix.toml");
  // A bare name that rule_info accepts still gets no tuning hint.
  EXPECT_EQ(tune_hint("loc"), "");
}

TEST(ViolationJson, FieldOrderForTheArrayAndSortedKeysForValues) {
  // An empty list is written as "[]" with no line breaks.
  EXPECT_EQ(write_violations_json({}), "[]");
  std::vector<Violation> list = {
      {"cycle.mutual", "CYC", "files", "{target}/a.py", 4u, "mutual cycle between \"a\" ↔ b", 2.0},
      {"threshold.file.loc", "SIZ", "files", "b", std::nullopt, "m", std::numeric_limits<double>::infinity()},
  };
  // The array form keeps fields in declaration order with two-space indentation. A missing line
  // and an infinite weight both become null, 2.0 keeps its decimal, quotes are escaped, and ↔ is
  // written unescaped.
  EXPECT_EQ(write_violations_json(list),
            "[\n"
            "  {\n"
            "    \"rule\": \"cycle.mutual\",\n"
            "    \"group\": \"CYC\",\n"
            "    \"graph\": \"files\",\n"
            "    \"location\": \"{target}/a.py\",\n"
            "    \"line\": 4,\n"
            "    \"message\": \"mutual cycle between \\\"a\\\" ↔ b\",\n"
            "    \"weight\": 2.0\n"
            "  },\n"
            "  {\n"
            "    \"rule\": \"threshold.file.loc\",\n"
            "    \"group\": \"SIZ\",\n"
            "    \"graph\": \"files\",\n"
            "    \"location\": \"b\",\n"
            "    \"line\": null,\n"
            "    \"message\": \"m\",\n"
            "    \"weight\": null\n"
            "  }\n"
            "]");
  // The value form written compactly instead sorts keys alphabetically.
  EXPECT_EQ(plugin_api::json::write_compact(violations_to_value(list)),
            "[{\"graph\":\"files\",\"group\":\"CYC\",\"line\":4,\"location\":\"{target}/a.py\","
            "\"message\":\"mutual cycle between \\\"a\\\" ↔ b\",\"rule\":\"cycle.mutual\",\"weight\":2.0},"
            "{\"graph\":\"files\",\"group\":\"SIZ\",\"line\":null,\"location\":\"b\",\"message\":\"m\","
            "\"rule\":\"threshold.file.loc\",\"weight\":null}]");
}

}  // namespace
}  // namespace quorvix::cli
