// Every address the program can print points at a document kept under docs/ of this checkout,
// which is what both base addresses serve.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "check/formats.hpp"
#include "pipeline/pipeline.hpp"
#include "plugins/registry.hpp"
#include "quorvix/cli/build_settings.hpp"
#include "quorvix/cli/presets.hpp"
#include "quorvix/cli/violations.hpp"

namespace quorvix::cli {
namespace {

const std::filesystem::path kDocs = QUORVIX_SOURCE_DIR "/docs";

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The document under docs/ that `address` names below `base`, and its fragment.
std::pair<std::filesystem::path, std::string> document_of(std::string_view address, std::string_view base) {
  const std::string prefix = std::string(base) + "/";
  EXPECT_TRUE(address.starts_with(prefix)) << address;
  std::string_view rest = address.substr(std::min(prefix.size(), address.size()));
  const auto hash = rest.find('#');
  std::string fragment = hash == std::string_view::npos ? "" : std::string(rest.substr(hash + 1));
  return {kDocs / std::string(rest.substr(0, hash)), fragment};
}

std::set<std::string> rule_reference_addresses() {
  std::set<std::string> addresses = {std::string(DOCS_BASE_URL) + "/quorvix-cli/ERRORS.md"};
  std::set<std::string> groups = {"?"};  // an unknown cycle kind is reported under "?"
  for (const RuleInfo& rule : RULES) groups.insert(std::string(rule.group));
  for (const std::string& group : groups) {
    addresses.insert(std::string(DOCS_BASE_URL) + "/quorvix-cli/ERRORS.md#group-" + ascii_lower(group));
  }
  return addresses;
}

TEST(DocsLinks, EveryRuleGroupHasAnAnchorInTheRuleReference) {
  for (const std::string& address : rule_reference_addresses()) {
    auto [document, fragment] = document_of(address, DOCS_BASE_URL);
    ASSERT_TRUE(std::filesystem::is_regular_file(document)) << address;
    if (!fragment.empty()) {
      EXPECT_NE(read_text(document).find("<a id=\"" + fragment + "\"></a>"), std::string::npos) << address;
    }
  }
}

TEST(DocsLinks, EveryPresetOfEveryPluginHasItsPrincipleDocument) {
  std::set<std::string> folders;
  for (const auto& plugin : builtin_plugins()) {
    const std::string name(plugin->name());
    auto presets = plugin_presets(name, collect_presets(PRESET_DEFS, plugin_alias(name)), {});
    EXPECT_GE(presets.size(), PRESET_DEFS.size()) << name;
    for (const plugin_api::Preset& preset : presets) {
      ASSERT_TRUE(preset.doc_url.has_value()) << name << " " << preset.id;
      auto [document, fragment] = document_of(*preset.doc_url, PRINCIPLES_BASE_URL);
      EXPECT_TRUE(fragment.empty()) << *preset.doc_url;
      EXPECT_TRUE(std::filesystem::is_regular_file(document)) << *preset.doc_url;
      folders.insert(document.parent_path().filename().string());
    }
  }
  EXPECT_EQ(folders, (std::set<std::string>{"python", "rust", "typescript"}));
}

}  // namespace
}  // namespace quorvix::cli
