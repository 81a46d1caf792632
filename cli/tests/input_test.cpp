/*
 * Tests reading a stored snapshot as CLI input. A path is recognised as a snapshot by its
 * extension alone, and a snapshot is read from a JSON file or from the blocks embedded in an HTML
 * report page. Each failure must be named with its cause. The LoadInput fixture runs load_input
 * from inside a scratch directory with stderr captured. It checks that a snapshot is evaluated
 * against that directory's configuration, not analysed, that analysis-only options are refused,
 * and that any other input goes to the analysis pipeline.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "input/snapshot_input.hpp"
#include "pipeline_support.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/graph/serialize.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/viewer/page.hpp"

namespace quorvix::cli {
namespace {

using test_support::ScratchDir;
using test_support::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A stored snapshot with a mutual and a chain cycle in its "files" level.
graph::Snapshot stored_snapshot() {
  graph::LevelGraph files;
  for (const char* id : {"{target}/a.js", "{target}/b.js", "{target}/c.js", "{target}/d.js", "{target}/e.js"}) {
    // Five file nodes are built. The mutual cycle a↔b has two weighted edges, while the chain
    // c→d→e appears only in the cycle list and the cycle attribute on c.
    files.nodes.push_back({id, "file", id, std::nullopt, {}});
  }
  files.nodes[0].attributes["cycle"] = std::string("mutual");
  files.nodes[2].attributes["cycle"] = std::string("chain");
  files.edges.push_back({"{target}/a.js", "{target}/b.js", "uses", 3, {}});
  files.edges.push_back({"{target}/b.js", "{target}/a.js", "uses", 1, {}});
  files.cycles = {{"mutual", {"{target}/a.js", "{target}/b.js"}},
                  {"chain", {"{target}/c.js", "{target}/d.js", "{target}/e.js"}}};
  std::map<std::string, graph::LevelGraph> graphs;
  graphs.emplace("files", std::move(files));
  return graph::Snapshot::make("quorvix report .", "/w", "/w", "javascript", std::string("quorvix.toml"),
                               {{"quorvix", "1.0.0-alpha.4"}}, {{"target", "/w"}}, std::nullopt, {},
                               std::move(graphs), {});
}

std::string snapshot_text(const graph::Snapshot& snapshot) {
  // Snapshots are compared as their indented JSON text, which gives a full structural comparison
  // with a readable difference on failure.
  return graph::snapshot_to_json_text(snapshot, graph::JsonLayout::indented);
}

std::vector<std::string> read_error(const std::filesystem::path& path) {
  return test_support::error_chain([&] { read_snapshot(path); });
}

TEST(SnapshotInput, RecognisedByTheExtensionAlone) {
  struct Case {
    const char* path;
    bool snapshot;
  } cases[] = {
      {"SNAP.JSON", true},      {"out/report.HtM", true}, {"x.html", true},       {"dir.json/", true},
      {"snapshot.json.bak", false}, {".json", false},    {"dir/.json", false},   {"..json", true},
      {".", false},             {"src", false},          {"x.j\xffson", false},  {"a.jsonl", false},
  };
  // The final extension must be .json, .html or .htm in any case, and a trailing slash is allowed.
  // A name that is only ".json" has no stem and is rejected, but "..json" is accepted. A stray
  // byte inside the extension stops the match, and ".jsonl" is a different extension.
  for (const auto& c : cases) EXPECT_EQ(is_snapshot_input(c.path), c.snapshot) << c.path;
}

TEST(ReadSnapshot, ReadsAStoredFileBackAsWritten) {
  ScratchDir dir;
  auto snapshot = stored_snapshot();
  // The ".txt" name shows that read_snapshot itself does not require a snapshot extension.
  write_file(dir / "snap.txt", snapshot_text(snapshot));
  EXPECT_EQ(snapshot_text(read_snapshot(dir / "snap.txt")), snapshot_text(snapshot));
}

TEST(ReadSnapshot, ReadsTheCurrentOrElseTheBaselineOfAPage) {
  ScratchDir dir;
  auto snapshot = stored_snapshot();
  // The current block is written empty, so the reader must fall back to the baseline block.
  write_file(dir / "diff.html", "<html>" + viewer::snapshot_json_block("qx-current", nullptr) +
                                    viewer::snapshot_json_block("qx-baseline", &snapshot) + "</html>");
  EXPECT_EQ(snapshot_text(read_snapshot(dir / "diff.html")), snapshot_text(snapshot));
  // A full viewer page is read as well, and the upper-case extension is still handled as a page.
  write_file(dir / "review.HTM", viewer::render_html_viewer(nullptr, &snapshot));
  EXPECT_EQ(read_snapshot(dir / "review.HTM").command, "quorvix report .");
}

TEST(ReadSnapshot, BadInputsAreNamedWithTheirCause) {
  ScratchDir dir;
  std::string p = dir.path().string();
  std::string old_version = "snapshot " + p + "/%s has schema_version %s, but this build reads version 2; "
                            "regenerate it with `quorvix report`";
  // The helper fills the two "%s" slots in order, first with the file name and then with the
  // version found.
  auto schema = [&](const char* file, const char* found) {
    std::string text = old_version;
    text.replace(text.find("%s"), 2, file);
    text.replace(text.find("%s"), 2, found);
    return text;
  };
  // The version is checked before any other field, so the invalid "graphs" value is never reached.
  write_file(dir / "v1.json", R"({"schema_version":"1","graphs":7})");
  write_file(dir / "number.json", R"({"schema_version":2})");
  write_file(dir / "array.json", R"(["2"])");
  write_file(dir / "malformed.json", R"({"schema_version":"2",)");
  write_file(dir / "trailing.json", snapshot_text(stored_snapshot()) + " x");
  write_file(dir / "missing-field.json", R"({"schema_version":"2"})");
  write_file(dir / "empty.html", "<html><script id=\"qx-current\">null</script></html>");
  write_file(dir / "broken.html", "<script type=\"application/json\" id=\"qx-current\">{\"schema_version\":</script>"
                                  "<script type=\"application/json\" id=\"qx-baseline\">null</script>");
  std::filesystem::create_directory(dir / "dir.json");

  EXPECT_THAT(read_error(dir / "v1.json"), ElementsAre(schema("v1.json", "1")));
  // A numeric version is not read as a version string, so the version found is reported as empty.
  EXPECT_THAT(read_error(dir / "number.json"), ElementsAre(schema("number.json", "")));
  EXPECT_THAT(read_error(dir / "array.json"),
              ElementsAre(p + "/array.json is not a quorvix snapshot (it has no schema_version): expected a snapshot or "
                                "a report page written by `quorvix report`, or, as INPUT, a directory to analyze"));
  EXPECT_THAT(read_error(dir / "malformed.json"),
              ElementsAre("parsing snapshot " + p + "/malformed.json", HasSubstr(" at line 1 column ")));
  EXPECT_THAT(read_error(dir / "trailing.json"), ElementsAre("parsing snapshot " + p + "/trailing.json", HasSubstr("line")));
  EXPECT_THAT(read_error(dir / "missing-field.json"),
              ElementsAre("parsing snapshot " + p + "/missing-field.json", HasSubstr("missing field")));
  EXPECT_THAT(read_error(dir / "gone.json"),
              ElementsAre("reading snapshot " + p + "/gone.json", "No such file or directory (os error 2)"));
  EXPECT_THAT(read_error(dir / "dir.json"),
              ElementsAre("reading snapshot " + p + "/dir.json", "Is a directory (os error 21)"));
  // Page files use the prefix "reading" without "snapshot", unlike JSON files.
  EXPECT_THAT(read_error(dir / "gone.html"),
              ElementsAre("reading " + p + "/gone.html", "No such file or directory (os error 2)"));
  EXPECT_THAT(read_error(dir / "empty.html"), ElementsAre("no embedded snapshot found in " + p + "/empty.html"));
  // A malformed current block is reported by its id.
  EXPECT_THAT(read_error(dir / "broken.html"), ElementsAre("parsing embedded snapshot `qx-current`", HasSubstr("line")));
}

class LoadInput : public ::testing::Test {
 protected:
  Analysis load(const std::vector<std::string>& cycle_rules = {}) {
    test_support::ScopedCwd cwd(dir.path());
    // The working directory is switched for the call, so the relative input and quorvix.toml
    // resolve inside the scratch directory. Everything load_input writes to stderr goes into log.
    return test_support::capture_stderr(log, [&] { return load_input(args, cycle_rules, {}); });
  }

  std::vector<std::string> error_chain() {
    return test_support::error_chain([&] { load(); });
  }

  ScratchDir dir;
  AnalyzeArgs args;
  std::string log;
};

TEST_F(LoadInput, EvaluatesTheRulesOnACopyOfTheStoredLevels) {
  write_file(dir / "snap.json", snapshot_text(stored_snapshot()));
  // The configuration turns off the chain rule, so only the mutual cycle raises a violation.
  write_file(dir / "quorvix.toml", "[rules.cycles]\nchain = false\n");
  args.input = "snap.json";
  args.git_commit = "ignored";
  Analysis analysis = load();
  ASSERT_EQ(analysis.violations.size(), 1u);
  EXPECT_EQ(analysis.violations[0].rule, "cycle.mutual");
  // The stored levels keep both cycles and the cycle attribute on c, because the rules run on a
  // copy.
  EXPECT_EQ(analysis.snapshot.graphs.at("files").cycles.size(), 2u);  // handed on as stored
  EXPECT_EQ(analysis.snapshot.graphs.at("files").nodes[2].attributes.count("cycle"), 1u);
  EXPECT_EQ(analysis.snapshot.config_file, "quorvix.toml");
  // A git commit was given, yet the snapshot carries no git data.
  EXPECT_FALSE(analysis.snapshot.git);
  EXPECT_FALSE(analysis.rules.cycles.chain.on);
  EXPECT_THAT(log, HasSubstr("config: "));
}

TEST_F(LoadInput, AnalysisOptionsAreRefusedForASnapshot) {
  args.input = "missing.JSON";
  args.plugin = "auto";
  // The option is refused before the file is read, since missing.JSON does not exist. The option
  // is reset afterwards so the next check tests only --ignore.
  EXPECT_THAT(error_chain(), ElementsAre("--plugin does not apply to a snapshot input (missing.JSON): there is "
                                         "nothing to analyze"));
  args.plugin.reset();
  args.ignore_paths = {"x/**"};
  EXPECT_THAT(error_chain(), ElementsAre("--ignore does not apply to a snapshot input (missing.JSON): there is "
                                         "nothing to analyze"));
}

TEST_F(LoadInput, ABrokenSnapshotFailsBeforeTheConfigurationIsRead) {
  write_file(dir / "bad.json", "{");
  args.input = "bad.json";
  EXPECT_THAT(error_chain(), ElementsAre("parsing snapshot bad.json", HasSubstr("line 1")));
  // The empty log shows that no "config:" line was written, so the configuration was never read.
  EXPECT_EQ(log, "");
}

TEST_F(LoadInput, OtherInputsGoThroughThePipeline) {
  args.input = "snapshot.json.bak";
  // A ".bak" path is not a snapshot, so it goes to the pipeline, which reports that the input does
  // not exist.
  EXPECT_THAT(error_chain(), ElementsAre("input not found: snapshot.json.bak", StartsWith("No such file")));
}

}  // namespace
}  // namespace quorvix::cli
