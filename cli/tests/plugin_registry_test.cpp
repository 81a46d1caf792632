#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipeline_support.hpp"
#include "plugins/registry.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {
namespace {

namespace fs = std::filesystem;
using plugin_api::AnalyzeOptions;
using test_support::ScratchDir;

void touch(const ScratchDir& dir, const std::string& name) { test_support::write_file(dir / name, ""); }

std::string error_of(const auto& call) {
  try {
    call();
  } catch (const plugin_api::Error& error) {
    EXPECT_TRUE(error.causes().empty());
    return error.what();
  }
  return "no error";
}

// Counts the calls the registry makes, and fails its analysis on request.
class RecordingPlugin final : public plugin_api::LanguagePlugin {
 public:
  explicit RecordingPlugin(bool fail, int& levels_calls) : fail_(fail), levels_calls_(levels_calls) {}
  std::string_view name() const override { return "recording"; }
  bool detect(const fs::path&, const AnalyzeOptions&) const override { return false; }
  std::vector<plugin_api::Level> levels() const override {
    ++levels_calls_;
    return {plugin_api::Level{"files", {}, {}, {}, {}, {}, {}, {}}};
  }
  plugin_api::Graph analyze(const fs::path&, const std::string& level, const AnalyzeOptions&) const override {
    if (fail_) throw plugin_api::Error("cannot read x").context("analysing " + level);
    return {{plugin_api::Node{"/a.js", "file", "a.js", std::nullopt, {}}}, {}};
  }
  bool is_test_path(const std::string&) const override { return false; }

 private:
  bool fail_;
  int& levels_calls_;
};

TEST(PluginRegistry, ListsTheFourBuiltInPluginsInOrder) {
  EXPECT_EQ(builtin_plugin_names(), "rust, python, javascript, typescript");
}

TEST(PluginRegistry, DetectsTheSinglePluginWhoseMarkerExists) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"Cargo.toml"}, "rust"},
      {{"pyproject.toml"}, "python"},
      {{"setup.cfg"}, "python"},
      {{"package.json"}, "javascript"},
      {{"tsconfig.json"}, "typescript"},
      {{"pyproject.toml", "setup.py"}, "python"},
  };
  for (const auto& [markers, expected] : cases) {
    ScratchDir dir;
    for (const auto& marker : markers) touch(dir, marker);
    EXPECT_EQ(detect_plugin(dir.path(), {}), expected) << markers.front();
  }
  ScratchDir directory_marker;
  fs::create_directory(directory_marker.path() / "setup.py");
  EXPECT_EQ(detect_plugin(directory_marker.path(), {}), "python");
}

TEST(PluginRegistry, DetectionFailsWithAdviceWhenNoneOrSeveralMatch) {
  ScratchDir none;
  EXPECT_EQ(error_of([&] { detect_plugin(none.path(), {}); }),
            "could not auto-detect a plugin in " + none.path().string() +
                ": no project marker found — pass --plugin rust, python, javascript, typescript");

  ScratchDir web;
  touch(web, "tsconfig.json");
  touch(web, "package.json");
  EXPECT_EQ(error_of([&] { detect_plugin(web.path(), {}); }),
            "ambiguous project in " + web.path().string() +
                ": markers for multiple plugins found (javascript, typescript) — pass --plugin to choose");

  ScratchDir mixed;
  touch(mixed, "pyproject.toml");
  touch(mixed, "Cargo.toml");
  EXPECT_EQ(error_of([&] { detect_plugin(mixed.path(), {}); }),
            "ambiguous project in " + mixed.path().string() +
                ": markers for multiple plugins found (rust, python) — pass --plugin to choose");
}

TEST(PluginRegistry, RunsTheNamedPluginOnTheFilesLevel) {
  ScratchDir dir;
  test_support::write_file(dir / "a.ts", "import x from 'x';\n");
  const PluginRun run = run_plugin("typescript", dir.path(), {});
  EXPECT_EQ(run.graph.nodes.size(), 2u);
  EXPECT_EQ(run.graph.edges.size(), 1u);
  ASSERT_EQ(run.levels.size(), 1u);
  EXPECT_EQ(run.levels[0].name, "files");
  EXPECT_TRUE(run.levels[0].edge_kinds.at("uses").flow);
}

TEST(PluginRegistry, UnknownNamesFailOnlyWhenRunning) {
  ScratchDir dir;
  // The name is shown quoted and escaped.
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"Python", R"("Python")"}, {"python ", R"("python ")"}, {"", R"("")"}, {R"(a"b\c)", R"("a\"b\\c")"}};
  for (const auto& [name, quoted] : shown) {
    EXPECT_EQ(error_of([&] { run_plugin(name, dir.path(), {}); }),
              "unknown plugin " + quoted + "; built-in plugins are: rust, python, javascript, typescript");
  }
  EXPECT_TRUE(plugin_thresholds("Rust").empty());
  EXPECT_TRUE(plugin_versions("cobol", dir.path(), {}).empty());
  const std::vector<plugin_api::Preset> defaults = {{"CPX", "CPX", "t", "p", std::nullopt, "hk", {"uses"}}};
  EXPECT_EQ(plugin_presets("cobol", defaults, {}).size(), 1u);
}

TEST(PluginRegistry, LookupsGiveTheDefaultsOfTheEcmascriptPlugins) {
  ScratchDir dir;
  EXPECT_TRUE(plugin_thresholds("python").empty());
  EXPECT_TRUE(plugin_versions("javascript", dir.path(), {}).empty());
  const std::vector<plugin_api::Preset> defaults = {{"CPX", "CPX", "t", "p", "https://x/y.md", "hk", {"uses"}},
                                                    {"DRY", "DRY", "t2", "p2", std::nullopt, "sloc", {}}};
  const auto presets = plugin_presets("typescript", defaults, {});
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].id, "CPX");
  EXPECT_EQ(presets[1].id, "DRY");
}

TEST(PluginRegistry, LevelsAreAskedForOnlyAfterASuccessfulAnalysis) {
  int levels_calls = 0;
  PluginList failing;
  failing.push_back(std::make_unique<RecordingPlugin>(true, levels_calls));
  try {
    run_plugin("recording", "/", {}, failing);
    ADD_FAILURE() << "the analysis error was swallowed";
  } catch (const plugin_api::Error& error) {
    EXPECT_STREQ(error.what(), "analysing files: cannot read x");
  }
  EXPECT_EQ(levels_calls, 0);

  PluginList working;
  working.push_back(std::make_unique<RecordingPlugin>(false, levels_calls));
  EXPECT_EQ(run_plugin("recording", "/", {}, working).graph.nodes.size(), 1u);
  EXPECT_EQ(levels_calls, 1);
}

}  // namespace
}  // namespace quorvix::cli
