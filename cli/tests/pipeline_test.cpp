#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "pipeline/pipeline.hpp"
#include "pipeline_support.hpp"
#include "quorvix/cli/timer.hpp"
#include "quorvix/complexity/metric_specs.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {
namespace {

using test_support::ScratchDir;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// The JavaScript fixture: a.js <-> b.js, c.js -> d.js -> e.js -> c.js, one
// outside package, and a test file that the plugin leaves out by default.
class PipelineOnFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::string(QUORVIX_SOURCE_DIR) + "/tests/fixtures/pipeline-js", tree.path(),
                          std::filesystem::copy_options::recursive);
    args.input = tree.path();
    args.git_branch = "main";
    args.git_commit = "0123456789ab";
    args.git_dirty_files = 0;
  }

  Analysis run(const std::vector<std::string>& cycle_rules = {}) {
    return test_support::capture_stderr(log, [&] { return run_pipeline(args, cycle_rules, {}); });
  }

  std::vector<std::string> error_chain() {
    return test_support::error_chain([&] { run(); });
  }

  ScratchDir tree;
  AnalyzeArgs args;
  std::string log;
};

std::vector<std::string> stages(const graph::Snapshot& snapshot) {
  std::vector<std::string> out;
  for (const auto& timing : snapshot.timings) out.push_back(timing.stage + ": " + timing.detail);
  return out;
}

TEST_F(PipelineOnFixture, AnalysesTheTreeIntoAFilesLevel) {
  const char* argv[] = {"quorvix", "check", "."};
  remember_process_args(3, argv);
  Analysis analysis = run();
  const graph::Snapshot& snapshot = analysis.snapshot;
  EXPECT_EQ(snapshot.schema_version, "2");
  EXPECT_EQ(snapshot.command, "quorvix check .");
  EXPECT_EQ(snapshot.plugin, "javascript");
  EXPECT_EQ(snapshot.target, tree.path().string());
  EXPECT_EQ(snapshot.workspace, std::filesystem::current_path().string());
  EXPECT_FALSE(snapshot.config_file);
  EXPECT_EQ(snapshot.versions, (graph::TextMap{{"quorvix", "1.0.0-alpha.4"}}));
  EXPECT_EQ(snapshot.roots, (graph::TextMap{{"target", tree.path().string()}}));
  ASSERT_TRUE(snapshot.git);
  EXPECT_EQ(snapshot.git->commit, "0123456789ab");
  EXPECT_THAT(stages(snapshot), ElementsAre("parse: structure: 6 nodes from 5 files", "complexity: 5 nodes annotated",
                                            "projection: nodes=6 edges=6"));
  ASSERT_EQ(snapshot.presets.size(), 13u);
  EXPECT_THAT(*snapshot.presets.front().doc_url, AllOf(HasSubstr("/typescript/"), EndsWith(".md")));

  const graph::LevelGraph& files = snapshot.graphs.at("files");
  EXPECT_THAT(files.nodes.front().id, StartsWith("{target}/"));
  std::vector<std::string> kinds;
  for (const auto& cycle : files.cycles) kinds.push_back(cycle.kind);
  EXPECT_THAT(kinds, UnorderedElementsAre("mutual", "chain"));
  EXPECT_EQ(files.ui.default_sort, "hk");
  std::vector<std::string> rules;
  for (const auto& violation : analysis.violations) rules.push_back(violation.rule);
  EXPECT_THAT(rules, UnorderedElementsAre("cycle.mutual", "cycle.chain"));
  EXPECT_THAT(log, HasSubstr("config: "));
  EXPECT_THAT(log, HasSubstr("↳ rustc --print sysroot — "));
}

// The stage "complexity" measures every file node of the real tree; the level
// explains each metric it carries with the catalogue's own entry.
TEST_F(PipelineOnFixture, FileNodesCarryTheirMetricsAndTheLevelTheCatalogue) {
  test_support::write_file(tree / "src" / "f.js",
                           "// Adds what passes.\n"
                           "\n"
                           "export function total(items, pass) {\n"
                           "  return items.filter((x) => pass(x)).reduce((a, b) => a + b, 0);\n"
                           "}\n");
  Analysis analysis = run();
  const graph::LevelGraph& files = analysis.snapshot.graphs.at("files");
  auto [catalogue, groups] = complexity::metric_specs();
  ASSERT_EQ(catalogue.size(), 18u);

  std::set<std::string> carried;
  for (const auto& node : files.nodes) {
    if (node.kind != "file") continue;
    EXPECT_TRUE(node.attributes.count("sloc") && node.attributes.count("mi")) << node.id;
    for (const auto& [key, value] : node.attributes) {
      if (catalogue.count(key)) carried.insert(key);
    }
  }
  const plugin_api::Node& measured = *std::find_if(files.nodes.begin(), files.nodes.end(),
                                                   [](const auto& node) { return node.id == "{target}/src/f.js"; });
  // Every metric but the Rust-only test lines and the cognitive score, which comes out 0 and is
  // therefore not stored; counts as Int, reals truncated to three decimals (three significant
  // digits below 1): the volume 33 × log2(20) = 142.6236… is stored as 142.623.
  std::map<std::string, plugin_api::AttrValue> expected{
      {"args", std::int64_t{2}},     {"blank", std::int64_t{1}},      {"cloc", std::int64_t{1}},
      {"closures", std::int64_t{2}}, {"cyclomatic", std::int64_t{4}}, {"exits", std::int64_t{1}},
      {"length", std::int64_t{33}},  {"lloc", std::int64_t{3}},       {"sloc", std::int64_t{3}},
      {"vocabulary", std::int64_t{20}}, {"volume", 142.623},          {"effort", 933.536},
      {"time", 51.863},              {"bugs", 0.0318},                {"mi", 118.214},
      {"mi_sei", 127.188}};
  std::map<std::string, plugin_api::AttrValue> metrics;
  for (const auto& [key, value] : measured.attributes) {
    if (catalogue.count(key)) metrics.emplace(key, value);
  }
  EXPECT_EQ(metrics, expected);

  for (const auto& [key, spec] : catalogue) {
    auto entry = files.node_attributes.find(key);
    if (!carried.count(key)) {
      EXPECT_EQ(entry, files.node_attributes.end()) << key;
      continue;
    }
    ASSERT_NE(entry, files.node_attributes.end()) << key;
    EXPECT_EQ(entry->second.label, spec.label) << key;
    EXPECT_EQ(entry->second.group, spec.group) << key;
  }
  EXPECT_FALSE(carried.count("tloc"));
  for (const char* group : {"complexity", "halstead", "loc", "maintainability"}) {
    EXPECT_EQ(files.attribute_groups.at(group).label, groups.at(group).label) << group;
  }
}

// The id of a file whose name is not UTF-8 holds U+FFFD and names no file; the analysis still
// measures the file and follows its imports.
TEST_F(PipelineOnFixture, AFileWhoseNameIsNotUtf8KeepsItsMetricsAndImports) {
  test_support::write_file(tree / "src" / "odd-\xff.js", "import { a } from './a';\nexport const f = (x) => x ? a : 0;\n");
  Analysis analysis = run();
  const graph::LevelGraph& files = analysis.snapshot.graphs.at("files");
  const std::string id = "{target}/src/odd-\xEF\xBF\xBD.js";
  auto node = std::find_if(files.nodes.begin(), files.nodes.end(), [&](const auto& n) { return n.id == id; });
  ASSERT_NE(node, files.nodes.end());
  EXPECT_TRUE(node->attributes.count("cyclomatic") && node->attributes.count("sloc"));
  EXPECT_THAT(files.edges, Contains(::testing::Field(&plugin_api::Edge::source, id)));
}

TEST_F(PipelineOnFixture, IgnoredFilesLeaveTheProjectionButNotTheParseCount) {
  args.ignore_paths = {"src/e.*"};
  auto snapshot = run().snapshot;
  EXPECT_THAT(stages(snapshot), Contains("parse: structure: 6 nodes from 5 files"));
  EXPECT_THAT(stages(snapshot), Contains("projection: nodes=5 edges=4"));
  EXPECT_EQ(snapshot.graphs.at("files").cycles.size(), 1u);
}

TEST_F(PipelineOnFixture, SwitchedOffCycleKindsLeaveNoTrace) {
  Analysis analysis = run({"chain=off"});
  const auto& files = analysis.snapshot.graphs.at("files");
  ASSERT_EQ(files.cycles.size(), 1u);
  EXPECT_EQ(files.cycles[0].kind, "mutual");
  EXPECT_THAT(files.cycle_kinds, Not(Contains(::testing::Key("chain"))));
  for (const auto& node : files.nodes) {
    auto cycle = node.attributes.find("cycle");
    if (cycle != node.attributes.end()) {
      EXPECT_EQ(std::get<std::string>(cycle->second), "mutual") << node.id;
    }
  }
  EXPECT_EQ(analysis.violations.size(), 1u);
}

// Facts without an override come from git in the analysed tree.
TEST_F(PipelineOnFixture, GitFactsComeFromTheRepositoryUnlessOverridden) {
  test_support::make_git_repo(tree.path());
  test_support::write_file(tree / "src" / "new.js", "export const n = 1;\n");
  args.git_branch.reset();
  args.git_dirty_files.reset();
  args.git_origin = "https://ci:token@example.com/p.git";
  auto git = run().snapshot.git;
  ASSERT_TRUE(git);
  EXPECT_EQ(git->branch, "main");
  EXPECT_EQ(git->commit, "0123456789ab");
  EXPECT_EQ(git->dirty_files, 1u);
  EXPECT_EQ(git->origin, "https://example.com/p.git");
  EXPECT_THAT(log, AllOf(HasSubstr("↳ git rev-parse --abbrev-ref HEAD — "), HasSubstr("↳ git status --porcelain — "),
                         Not(HasSubstr("git rev-parse --short=12")), Not(HasSubstr("remote.origin.url"))));
}

// "--plugin" wins unless it is exactly "auto"; then the configured plugin, unless that is "auto" too.
TEST_F(PipelineOnFixture, PluginChoice) {
  struct Case {
    std::optional<std::string> option;
    const char* configured;  // quorvix.toml
    const char* chosen;
  } cases[] = {
      {"auto", "plugin = \"typescript\"\n", "typescript"},
      {"javascript", "plugin = \"Rust\"\n", "javascript"},
      {std::nullopt, "plugin = \"auto\"\n", "javascript"},  // detected
  };
  for (const auto& c : cases) {
    args.plugin = c.option;
    test_support::write_file(tree / "quorvix.toml", c.configured);
    EXPECT_EQ(run().snapshot.plugin, c.chosen);
  }
  args.plugin = "AUTO";  // a name, not the request to detect
  EXPECT_EQ(error_chain().front(), "plugin 'AUTO' failed");
}

TEST_F(PipelineOnFixture, PluginChoiceFailures) {
  args.plugin = "Rust";
  EXPECT_THAT(error_chain(), ElementsAre("plugin 'Rust' failed",
                                         "unknown plugin \"Rust\"; built-in plugins are: rust, python, javascript, typescript"));
  args.plugin = "auto";
  std::filesystem::remove(tree / "package.json");
  EXPECT_THAT(error_chain(), ElementsAre(StartsWith("could not auto-detect a plugin in " + tree.path().string())));
}

TEST_F(PipelineOnFixture, InvalidIgnoreGlobEndsTheRun) {
  args.ignore_paths = {"src/[a"};
  EXPECT_THAT(error_chain(), ElementsAre("invalid glob: src/[a", "unclosed character class; missing ']'"));
}

TEST_F(PipelineOnFixture, ConfigurationErrorsAreMarked) {
  test_support::write_file(tree / "quorvix.toml", "nonsense = [\n");
  auto chain = error_chain();
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain.front(), "configuration error");
}

TEST(Pipeline, MissingInputIsNamed) {
  AnalyzeArgs args;
  args.input = "no/such/dir";
  EXPECT_THAT(test_support::error_chain([&] { run_pipeline(args, {}, {}); }),
              ElementsAre("input not found: no/such/dir", "No such file or directory (os error 2)"));
}

TEST(Pipeline, LevelHelpers) {
  EXPECT_EQ(plugin_alias("javascript"), "typescript");
  EXPECT_EQ(plugin_alias("JavaScript"), "JavaScript");
  EXPECT_EQ(plugin_alias("rust"), "rust");

  std::vector<plugin_api::Level> levels(3);
  levels[0].name = "modules";
  levels[1].name = "files";
  levels[1].edge_kinds["uses"].flow = true;
  levels[1].edge_kinds["contains"].flow = false;
  levels[2].name = "files";
  auto files = take_files_level(levels);
  ASSERT_TRUE(files);
  EXPECT_THAT(flow_edge_kinds(files), ElementsAre("uses"));
  EXPECT_FALSE(take_files_level({levels[0]}));
  EXPECT_TRUE(flow_edge_kinds(std::nullopt).empty());
}

}  // namespace
}  // namespace quorvix::cli
