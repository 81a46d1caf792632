/*
 * Tests the check command's output formats: the human report against a golden file and inline
 * texts, the group count summary, the suggested quorvix.toml block and its thresholds, GitHub
 * workflow annotations, the SARIF log with its artifact URIs, and JSON. Each Violation is built
 * positionally as rule, group, graph, location, optional line, message and weight, which is also
 * the key order the JSON output shows. Small builders make findings, nodes and level graphs, so
 * each test shows only the values it is about.
 */
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "check/formats.hpp"
#include "quorvix/cli/build_settings.hpp"

namespace quorvix::cli {
namespace {

using graph::LevelGraph;
using plugin_api::AttrMap;
using plugin_api::Node;

// Every rule reference in the expected texts starts with this address. A group anchor is appended
// to it in lower case, as in "#group-siz", and "?" is kept as it is.
const std::string kRef = std::string(DOCS_BASE_URL) + "/quorvix-cli/ERRORS.md";

// A mutual cycle of weight 2.0 that can be pinned to a line, for the line= and "line" field cases.
Violation cycle(std::string location, std::optional<std::uint32_t> line = std::nullopt) {
  return {"cycle.mutual", "CYC", "files", std::move(location), line, "mutual cycle between a ↔ b", 2.0};
}

// The message always says 1.5× over budget; the weight is separate and only defaults to 1.5, so
// ordering and null-weight cases can change it alone.
Violation loc(std::string location, double weight = 1.5) {
  return {"threshold.file.loc", "SIZ", "files", std::move(location), std::nullopt, "source loc 30 exceeds limit 20 (1.5× over budget)", weight};
}

// Binary mode compares the golden file's bytes, line endings included, exactly as stored.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Eight findings over the CYC, CPX, CPL and SIZ groups, with two of them on the same file. Passing
// list.size() as the total means none are cut.
TEST(PrintHuman, FullListMatchesTheGoldenText) {
  const std::vector<Violation> list = {
      cycle("{target}/b.py", 7u),
      {"cycle.chain", "CYC", "files", "{target}/c.py", std::nullopt, "chain cycle: c → d → e → (back to start)", 3.0},
      {"threshold.file.cognitive", "CPX", "files", "{target}/a.py", std::nullopt,
       "cognitive complexity 40 exceeds limit 20 (2.0× over budget)", 2.0},
      {"threshold.file.hk", "CPL", "files", "{target}/a.py", std::nullopt,
       "Henry-Kafura hk 1200 exceeds limit 1000 (1.2× over budget)", 1.2},
      {"threshold.file.fan_in", "CPL", "files", "{target}/z.py", std::nullopt, "fan-in 9 exceeds limit 8 (1.1× over budget)", 1.125},
      {"threshold.file.fan_out", "CPL", "files", "{target}/z.py", std::nullopt, "fan-out 9 exceeds limit 8 (1.1× over budget)", 1.125},
      {"threshold.file.cyclomatic", "CPX", "files", "{target}/z.py", std::nullopt, "cyclomatic complexity 9 exceeds limit 8 (1.1× over budget)", 1.125},
      loc("{target}/z.py"),
  };
  std::string out;
  // The arguments are the output buffer, the total count, the findings shown, the target name, the
  // plugin name and an optional baseline verdict.
  print_human(out, list.size(), list, "shop", "python", std::nullopt);
  EXPECT_EQ(out, read_text(QUORVIX_SOURCE_DIR "/cli/tests/check_human_golden.txt"));
}

// A count of zero gives a single check-mark line, and a verdict adds a blank line and then the
// verdict line.
TEST(PrintHuman, NoViolations) {
  std::string out;
  print_human(out, 0, {}, "shop", "rust", std::nullopt);
  EXPECT_EQ(out, "✓ quorvix check: no violations in shop (rust plugin).\n");
  out.clear();
  print_human(out, 0, {}, "shop", "rust", std::string("improved"));
  EXPECT_EQ(out, "✓ quorvix check: no violations in shop (rust plugin).\n\nBaseline verdict: improved\n");
}

// A total of 5 with 2 shown brings the "showing the 2 worst" hint. An empty location leaves out
// the "where" line. The unknown "?" group gets only issue, tune and ref, while SIZ also gets why
// and fix. The tune hint for a cycle rule uses the name after "cycle.", and the ref anchor keeps
// "?" literally.
TEST(PrintHuman, CutListUnknownRuleAndVerdict) {
  const std::vector<Violation> shown = {
      {"cycle.unknown", "?", "files", "", std::nullopt, "cycle: a ↔ b", 2.0},
      loc("{target}/z.py"),
  };
  std::string out;
  // Only the shown findings are counted in the summary line, 2 here, not the total of 5.
  print_human(out, 5, shown, "shop", "python", std::string("degraded"));
  EXPECT_EQ(out,
            "quorvix check — 5 violation(s) in shop (python plugin)\n"
            "  showing the 2 worst by severity; run without --top to see all\n"
            "Each finding below is self-contained — copy a block into an AI assistant to act on it.\n"
            "Full rule reference: " + kRef + "\n"
            "\n"
            "cycle.unknown  ·  ?  ·  files graph\n"
            "  issue  cycle: a ↔ b\n"
            "  tune   disable with --cycle-rule unknown=off   ·   rules.cycles.unknown in quorvix.toml\n"
            "  ref    " + kRef + "#group-?\n"
            "\n"
            "threshold.file.loc  ·  SIZ  ·  files graph\n"
            "  where  {target}/z.py\n"
            "  issue  source loc 30 exceeds limit 20 (1.5× over budget)\n"
            "  why    The unit has more source lines than allowed; large files/functions tend to hold several "
            "responsibilities and are harder to review, test, and reuse.\n"
            "  fix    Split by responsibility into smaller units, extract helpers, and separate data definitions from "
            "behavior. For an average breach, break up the largest units first (--top).\n"
            "  tune   set with --threshold file.loc=N   ·   rules.thresholds.file.loc in quorvix.toml\n"
            "  ref    " + kRef + "#group-siz\n"
            "\n"
            "Summary (shown): ?×1  SIZ×1\n"
            "\n"
            "Baseline verdict: degraded\n");
  out.clear();
  // Three counted but none shown still prints the hint with 0, and the summary line ends with
  // nothing after its colon.
  print_human(out, 3, {}, "shop", "python", std::nullopt);
  EXPECT_NE(out.find("  showing the 0 worst by severity"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\nSummary (shown): \n"));
}

// File names and snapshot texts may hold ESC and other controls: the terminal sees them escaped.
TEST(PrintHuman, ControlCharactersFromNamesAreEscaped) {
  const std::vector<Violation> shown = {
      {"cycle.mutual", "CYC", "fi\x07les", "{target}/\x1b[2Ja.py", std::nullopt, "mutual cycle between \x1b]0;x\x07 ↔ b\nc", 2.0}};
  std::string out;
  print_human(out, 1, shown, "sh\x1bop", "py\x9bthon", std::nullopt);
  // No raw ESC may survive anywhere in the output, so the terminal can never act on one.
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("quorvix check — 1 violation(s) in sh\\u{1b}op (py\\x9Bthon plugin)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cycle.mutual  ·  CYC  ·  fi\\u{7}les graph\n"
                     "  where  {target}/\\u{1b}[2Ja.py\n"
                     "  issue  mutual cycle between \\u{1b}]0;x\\u{7} ↔ b\\nc\n"),
            std::string::npos)
      << out;
  out.clear();
  // The no-violations line escapes the target name the same way.
  print_human(out, 0, {}, "\x1b[31m", "rust", std::nullopt);
  EXPECT_EQ(out, "✓ quorvix check: no violations in \\u{1b}[31m (rust plugin).\n");
}

// Groups are listed in the order they are first seen, not by count: SIZ comes before CYC even
// though CYC has three. An empty list gives an empty string.
TEST(GroupCountLabels, FirstAppearanceOrder) {
  EXPECT_EQ(group_count_labels({loc("a"), cycle("b"), loc("c"), cycle("d"), cycle("e")}), "SIZ×2  CYC×3");
  EXPECT_EQ(group_count_labels({}), "");
}

LevelGraph level_of(std::vector<Node> nodes, std::vector<graph::CycleGroup> cycles = {}) {
  LevelGraph level;
  level.nodes = std::move(nodes);
  level.cycles = std::move(cycles);
  return level;
}

// The id also fills the node's third position. The kind defaults to "file", and "external" marks
// nodes the thresholds skip.
Node file(std::string id, AttrMap attributes, std::string kind = "file") {
  return Node{id, std::move(kind), id, std::nullopt, std::move(attributes)};
}

// Cycle counts are taken from level.cycles by kind: two mutual groups give 2, and chain prints
// false because its budget is off. Each threshold is the largest value of that metric over file
// nodes only. hk 12345.5 rounds up to 12_346, cyclomatic 2.5 to 3, and loc 890 beats 12, while the
// external node's 99999 is ignored. The string fan_in, the boolean fan_out and the negative
// cognitive produce no line.
TEST(SuggestedConfig, CountsCyclesAndRoundsTheWorstValues) {
  LevelGraph level = level_of(
      {file("a", {{"hk", 12345.5}, {"loc", std::int64_t{890}}, {"cyclomatic", 2.5}, {"fan_in", std::string("9")}}),
       file("b", {{"hk", 10.0}, {"loc", std::int64_t{12}}, {"cognitive", -4.0}, {"fan_out", true}}),
       file("ext:big", {{"loc", std::int64_t{99999}}}, "external")},
      {{"mutual", {"a", "b"}}, {"chain", {"a", "b", "c"}}, {"mutual", {"c", "d"}}});
  std::string out;
  // The first budget covers mutual and the second covers chain, as the printed lines show.
  print_suggested_config(out, CycleRules{CycleBudget{}, CycleBudget::off()}, {{"files", level}});
  EXPECT_EQ(out,
            "\n"
            "Current config — copy the blocks below into quorvix.toml:\n"
            "\n"
            "# cycles: max allowed count per kind (today's count — raise only to allow more; false = off)\n"
            "[rules.cycles]\n"
            "mutual      = 2\n"
            "chain       = false\n"
            "\n"
            "# thresholds: the worst single file (max) per metric\n"
            "\n"
            "[rules.thresholds.file]\n"
            "cyclomatic  = 3\n"
            "hk          = 12_346\n"
            "loc         = 890\n");
}

TEST(SuggestedConfig, ExternalOnlyLevelAndMissingLevel) {
  std::string out;
  // With only an external node the threshold heading stays but no table follows. chain prints 0
  // because the default budget is on and no chain groups exist.
  print_suggested_config(out, CycleRules{}, {{"files", level_of({file("ext:x", {{"loc", std::int64_t{5}}}, "external")})}});
  EXPECT_TRUE(out.ends_with("chain       = 0\n\n# thresholds: the worst single file (max) per metric\n")) << out;
  std::string none;
  // An empty level named "modules" produces no text at all, not even the heading.
  print_suggested_config(none, CycleRules{}, {{"modules", level_of({})}});
  EXPECT_EQ(none, "");
}

// An hk of 1e30 is beyond the uint64 range and clamps to its maximum. A loc of 0.5 rounds up to 1,
// while a fan_in of 0.49 rounds to 0 and gets no entry, which leaves two limits, hk then loc.
TEST(SuggestedThresholds, ClampsIntoTheUnsignedRange) {
  auto limits = suggested_thresholds(level_of({file("a", {{"hk", 1e30}, {"loc", 0.5}, {"fan_in", 0.49}})}));
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_EQ(limits[0], (std::pair<std::string_view, std::uint64_t>("hk", std::numeric_limits<std::uint64_t>::max())));
  EXPECT_EQ(limits[1], (std::pair<std::string_view, std::uint64_t>("loc", 1)));
}

// file= is written only for a location under "{target}/" with something after the slash, and its
// path is relative to the target; line defaults to 1. In property values ',', ':', '%' and CR/LF
// are percent-encoded. In the message only '%' and CR/LF are encoded, and ',' and ':' stay. An
// empty location leaves the message without a "location: " prefix.
TEST(PrintGithub, FilePartAndEscaping) {
  struct Case {
    Violation violation;
    std::string line;
  };
  // For Azure Pipelines, a "##" followed by "[" or by "vso[" in any letter case gets its first '#'
  // encoded as %23, while "## m" stays a plain heading.
  const Case cases[] = {
      {loc("{target}/src/a.rs"),
       "::error file=src/a.rs,line=1,title=quorvix threshold.file.loc (files)::{target}/src/a.rs: source loc 30 "
       "exceeds limit 20 (1.5× over budget)\n"},
      {cycle("{target}/b.py", 7u),
       "::error file=b.py,line=7,title=quorvix cycle.mutual (files)::{target}/b.py: mutual cycle between a ↔ b\n"},
      {loc("ext:foo"), "::error title=quorvix threshold.file.loc (files)::ext:foo: source loc 30 exceeds limit 20 (1.5× over budget)\n"},
      {loc("{target}/"), "::error title=quorvix threshold.file.loc (files)::{target}/: source loc 30 exceeds limit 20 (1.5× over budget)\n"},
      {loc("{lib}/x.py"), "::error title=quorvix threshold.file.loc (files)::{lib}/x.py: source loc 30 exceeds limit 20 (1.5× over budget)\n"},
      {{"cycle.unknown", "?", "files", "{target}/a,b:c%.py", std::nullopt, "50% done\r\nnext, line: 2", 1.0},
       "::error file=a%2Cb%3Ac%25.py,line=1,title=quorvix cycle.unknown (files)::{target}/a,b:c%25.py: 50%25 "
       "done%0D%0Anext, line: 2\n"},
      {{"cycle.unknown", "?", "files", "", std::nullopt, "m", 1.0}, "::error title=quorvix cycle.unknown (files)::m\n"},
      // Control characters of names reach the log as the human format shows them; line breaks
      // stay the format's own.
      {{"cycle.unknown", "?", "fi\x07les", "{target}/\x1b]0;x\x07,\x7f\t\xff.py", std::nullopt, "a\x1b[2J\nb", 1.0},
       "::error file=\\u{1b}]0;x\\u{7}%2C\\u{7f}\\t\\xFF.py,line=1,title=quorvix cycle.unknown (fi\\u{7}les)::"
       "{target}/\\u{1b}]0;x\\u{7},\\u{7f}\\t\\xFF.py: a\\u{1b}[2J%0Ab\n"},
      // Azure Pipelines reads its commands anywhere in a line; a markdown heading stays.
      {{"cycle.unknown", "?", "##[files]", "{target}/a ##vso[task.setvariable variable=x]b.js", std::nullopt,
        "## m ##VsO[x]", 1.0},
       "::error file=a %23#vso[task.setvariable variable=x]b.js,line=1,title=quorvix cycle.unknown (%23#[files])::"
       "{target}/a %23#vso[task.setvariable variable=x]b.js: ## m %23#VsO[x]\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    // Each case is printed alone, so every annotation ends with exactly one newline.
    print_github(out, {c.violation});
    EXPECT_EQ(out, c.line);
  }
  std::string none;
  // An empty list writes nothing, not even a newline.
  print_github(none, {});
  EXPECT_EQ(none, "");
}

// Rule descriptors are deduplicated by id, so three results share two rules. An infinite weight is
// written as null because JSON has no infinity. Only the {target} result gets a physicalLocation,
// with its path relative to the target and startLine 1; the ext: result has none.
TEST(PrintSarif, OneDescriptorPerRuleAndLocationsOnlyBelowTheTarget) {
  using plugin_api::json::Value;
  Value log = sarif_log({loc("{target}/z.py", std::numeric_limits<double>::infinity()), loc("ext:foo"),
                         {"cycle.unknown", "?", "files", "", std::nullopt, "cycle: a ↔ b", 2.0}});
  const auto& run = log.as_object().find("runs")->as_array().at(0).as_object();
  const auto& rules = run.find("tool")->as_object().find("driver")->as_object().find("rules")->as_array();
  ASSERT_EQ(rules.size(), 2u);
  // A rule with no known description gets an empty full description and a helpUri with its group
  // anchor.
  EXPECT_EQ(plugin_api::json::write_compact(rules[1]),
            "{\"fullDescription\":{\"text\":\"\"},\"helpUri\":\"" + kRef +
                "#group-?\",\"id\":\"cycle.unknown\",\"properties\":{\"group\":\"?\"},"
                "\"shortDescription\":{\"text\":\"cycle.unknown\"}}");
  const auto& results = run.find("results")->as_array();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(plugin_api::json::write_compact(results[0]),
            "{\"level\":\"error\",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"z.py\"},"
            "\"region\":{\"startLine\":1}}}],\"message\":{\"text\":\"{target}/z.py: source loc 30 exceeds limit 20 "
            "(1.5× over budget)\"},\"properties\":{\"graph\":\"files\",\"group\":\"SIZ\",\"weight\":null},"
            "\"ruleId\":\"threshold.file.loc\"}");
  EXPECT_EQ(results[1].as_object().find("locations"), nullptr);
  EXPECT_EQ(results[2].as_object().find("message")->as_object().find("text")->as_string(), "cycle: a ↔ b");

  std::string empty;
  // With no findings the log still holds empty results and rules arrays and ends with a newline.
  print_sarif(empty, {});
  EXPECT_NE(empty.find("\"results\": []"), std::string::npos);
  EXPECT_NE(empty.find("\"rules\": []"), std::string::npos);
  EXPECT_TRUE(empty.ends_with("}\n"));
}

// Unreserved characters and '/' stay as they are. Everything else is written as %XX with uppercase
// hex: space, '%', '#', '?', ':', sub-delimiters such as '(' '+' '&', backslash, quote, and each
// UTF-8 byte of non-ASCII text (é is two bytes, the crab emoji four).
TEST(PrintSarif, ArtifactUriIsAPercentEncodedUriReference) {
  struct Case {
    std::string path;
    std::string uri;
  };
  const Case cases[] = {
      {"src/a_b-c.d~e.py", "src/a_b-c.d~e.py"},
      {"my file.py", "my%20file.py"},
      {"100%.py", "100%25.py"},
      {"a#b?c.py", "a%23b%3Fc.py"},
      {"pkg:x/y.rs", "pkg%3Ax/y.rs"},
      {"[id]/(group)/page+1,2;&=@!$'*.tsx", "%5Bid%5D/%28group%29/page%2B1%2C2%3B%26%3D%40%21%24%27%2A.tsx"},
      {"café/naïve.py", "caf%C3%A9/na%C3%AFve.py"},
      {"日本/🦀.rs", "%E6%97%A5%E6%9C%AC/%F0%9F%A6%80.rs"},
      {"back\\slash \"q\".js", "back%5Cslash%20%22q%22.js"},
  };
  // 9 is the length of "{target}/", so the message prefix that is compared is the unencoded
  // location.
  for (const auto& c : cases) {
    plugin_api::json::Value log = sarif_log({loc("{target}/" + c.path)});
    const auto& result = log.as_object().find("runs")->as_array().at(0).as_object().find("results")->as_array().at(0);
    const auto& physical = result.as_object().find("locations")->as_array().at(0).as_object().find("physicalLocation");
    EXPECT_EQ(physical->as_object().find("artifactLocation")->as_object().find("uri")->as_string(), c.uri) << c.path;
    // The message keeps the location as the other formats show it.
    EXPECT_EQ(result.as_object().find("message")->as_object().find("text")->as_string().substr(0, 9 + c.path.size()),
              "{target}/" + c.path);
  }
}

// Without a verdict the output is a bare array. With one it is an object whose keys, like each
// violation's, are sorted; a weight of 2 is written as 2.0.
TEST(PrintJson, ArrayWithoutVerdictAndSortedObjectWithOne) {
  std::string out;
  print_json(out, {}, std::nullopt);
  EXPECT_EQ(out, "[]\n");
  out.clear();
  print_json(out, {}, std::string("neutral"));
  EXPECT_EQ(out, "{\n  \"verdict\": \"neutral\",\n  \"violations\": []\n}\n");
  out.clear();
  print_json(out, {cycle("b", 7u)}, std::string("degraded"));
  EXPECT_EQ(out,
            "{\n  \"verdict\": \"degraded\",\n  \"violations\": [\n    {\n      \"graph\": \"files\",\n"
            "      \"group\": \"CYC\",\n      \"line\": 7,\n      \"location\": \"b\",\n"
            "      \"message\": \"mutual cycle between a ↔ b\",\n      \"rule\": \"cycle.mutual\",\n"
            "      \"weight\": 2.0\n    }\n  ]\n}\n");
}

}  // namespace
}  // namespace quorvix::cli
