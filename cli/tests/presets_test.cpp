#include "quorvix/cli/presets.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "quorvix/cli/build_settings.hpp"

namespace quorvix::cli {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// Every definition, field by field, against the texts kept in the golden file.
TEST(PresetDefs, MatchTheGoldenTexts) {
  std::string actual;
  for (const PresetDef& def : PRESET_DEFS) {
    plugin_api::Preset preset = preset_from_def(def, "python");
    actual += "== " + preset.id + "\ntitle: " + preset.title + "\nsort_metric: " + preset.sort_metric +
              "\nconnections:" + (preset.connections.empty() ? "" : " " + join(preset.connections)) +
              "\nslug: " + std::string(def.slug) + "\nprompt:\n" + preset.prompt + "\n";
  }
  EXPECT_EQ(actual, read_text(QUORVIX_SOURCE_DIR "/cli/tests/presets_golden.txt"));
}

TEST(PresetFromDef, LabelIsTheIdAndTheLinkJoinsBaseFolderAndSlug) {
  const PresetDef& srp = PRESET_DEFS[2];
  plugin_api::Preset preset = preset_from_def(srp, "typescript");
  EXPECT_EQ(preset.id, "SRP");
  EXPECT_EQ(preset.label, "SRP");
  EXPECT_EQ(preset.doc_url, std::string(PRINCIPLES_BASE_URL) + "/typescript/solid-single-responsibility.md");
  EXPECT_EQ(preset.connections, (std::vector<std::string>{"in", "out"}));
}

TEST(CollectPresets, KeepsTheTableOrderAndTheFolder) {
  auto presets = collect_presets(PRESET_DEFS, "rust");
  ASSERT_EQ(presets.size(), 13u);
  std::vector<std::string> ids;
  for (const auto& preset : presets) {
    ids.push_back(preset.id);
    EXPECT_TRUE(preset.doc_url->starts_with(std::string(PRINCIPLES_BASE_URL) + "/rust/")) << preset.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"CPX", "ADP", "SRP", "OCP", "LSP", "ISP", "DIP", "DRY", "KISS", "LoD",
                                           "MISU", "CoI", "YAGNI"}));
  EXPECT_TRUE(collect_presets({}, "rust").empty());
}

}  // namespace
}  // namespace quorvix::cli
