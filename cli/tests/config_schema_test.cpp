#include <gtest/gtest.h>

#include "config/schema.hpp"
#include "quorvix/cli/config.hpp"
#include "quorvix/plugin_api/error.hpp"

using quorvix::cli::Config;
using quorvix::cli::CycleBudget;
using quorvix::cli::parse_config;
using quorvix::cli::Quoting;

namespace {

std::string rendered_error(const std::string& text, Quoting quoting = Quoting::file_text) {
  try {
    parse_config(text, quoting);
  } catch (const quorvix::plugin_api::Error& error) {
    return error.message();
  }
  return "";
}

// The last line of the rendered error: the message itself.
std::string error_message(const std::string& text) {
  try {
    parse_config(text);
  } catch (const quorvix::plugin_api::Error& error) {
    // The message is the last of the lines, each ended by a line break.
    std::string rendered = error.message();
    rendered.pop_back();
    return rendered.substr(rendered.rfind('\n') + 1);
  }
  return "";
}

std::string metadata_error(const std::string& manifest, Quoting quoting = Quoting::file_text) {
  try {
    auto root = quorvix::cli::parse_cargo_manifest(manifest, quoting);
    quorvix::cli::config_from_toml_value(*root.find("package")->find("metadata")->find("quorvix"), quoting);
  } catch (const quorvix::plugin_api::Error& error) {
    return error.message();
  }
  return "";
}

}  // namespace

TEST(ConfigSchema, EmptyOrCommentOnlyDocumentGivesTheDefaults) {
  EXPECT_EQ(parse_config(""), Config{});
  EXPECT_EQ(parse_config("# nothing\n"), Config{});
  Config defaults;
  EXPECT_TRUE(defaults.ignore.tests);
  EXPECT_FALSE(defaults.ignore.dev_only_crates);
  EXPECT_EQ(defaults.rules.cycles.mutual, CycleBudget::allow(0));
  EXPECT_EQ(defaults.rules.cycles.chain, CycleBudget::allow(0));
}

TEST(ConfigSchema, ReadsEveryTable) {
  Config config = parse_config(
      "plugin = 'rust'\n"
      "[ignore]\npaths = ['a/**', 'b']\ntest_modules = false\ndev_only_crates = true\n"
      "[rules.cycles]\nmutual = 3\nchain = false\n"
      "[rules.thresholds.file]\nhk = '0.5K'\ncyclomatic = 500.0\ncognitive = '5_000'\nloc = -1\nfan_in = 7\n"
      "[output]\njson = { path = 'out.json' }\nhtml = { enabled = false, path = 'x.html' }\n");
  EXPECT_EQ(config.plugin, "rust");
  EXPECT_EQ(config.ignore.paths, (std::vector<std::string>{"a/**", "b"}));
  EXPECT_FALSE(config.ignore.tests);
  EXPECT_TRUE(config.ignore.dev_only_crates);
  EXPECT_EQ(config.rules.cycles.mutual, CycleBudget::allow(3));
  EXPECT_EQ(config.rules.cycles.chain, CycleBudget::off());
  const auto& file = config.rules.thresholds.file;
  EXPECT_EQ(file.hk, 500);
  EXPECT_EQ(file.cyclomatic, 500);
  EXPECT_EQ(file.cognitive, 5000);
  EXPECT_EQ(file.fan_in, 7);
  EXPECT_EQ(file.loc, -1);
  EXPECT_FALSE(file.fan_out);
  EXPECT_EQ(config.output.json.path, "out.json");
  EXPECT_FALSE(config.output.json.enabled);
  EXPECT_EQ(config.output.html.enabled, false);
}

TEST(ConfigSchema, DottedKeysEqualTableHeaders) {
  EXPECT_EQ(parse_config("rules.thresholds.file.fan_in = 3"), parse_config("[rules.thresholds.file]\nfan_in = 3"));
}

TEST(ConfigSchema, CycleBudgetRange) {
  EXPECT_EQ(parse_config("rules.cycles.mutual = 4294967295").rules.cycles.mutual, CycleBudget::allow(4294967295u));
  EXPECT_EQ(parse_config("rules.cycles.chain = 0"), parse_config("rules.cycles.chain = true"));
  for (const char* value : {"4294967296", "-1", "18446744073709551615"}) {
    EXPECT_EQ(error_message(std::string("rules.cycles.mutual = ") + value),
              "cycle budget must be a non-negative integer")
        << value;
  }
}

TEST(ConfigSchema, ErrorMessages) {
  const char* budget = "a bool (on/off) or a non-negative integer (max allowed cycles)";
  const std::pair<std::string, std::string> cases[] = {
      {"ignore = 5", "invalid type: integer `5`, expected struct IgnoreConfig"},
      {"[ignore]\ndev-only-crates = true",
       "unknown field `dev-only-crates`, expected one of `paths`, `test-modules`, `test_modules`, `tests`, "
       "`dev_only_crates`"},
      {"[ignore]\nTests = true", "unknown field `Tests`, expected one of `paths`, `test-modules`, `test_modules`, "
                                 "`tests`, `dev_only_crates`"},
      {"[ignore]\ntests = true\ntest-modules = false", "duplicate field `tests`"},
      {"zeta = 1\nalpha = 2", "unknown field `alpha`, expected one of `plugin`, `ignore`, `rules`, `output`"},
      {"[rules]\nnope = 1", "unknown field `nope`, expected `cycles` or `thresholds`"},
      {"[rules.thresholds]\nmodule = {}", "unknown field `module`, expected `file`"},
      {"rules.cycles.chain = 'off'", std::string("invalid type: string \"off\", expected ") + budget},
      {"rules.cycles.chain = 1.0", std::string("invalid type: floating point `1.0`, expected ") + budget},
      {"rules.thresholds.file.hk = true",
       "invalid type: boolean `true`, expected a number, or a string like \"5K\" / \"1.5M\""},
      {"rules.thresholds.file.hk = 'lots'", "invalid number lots (expected e.g. 500000, 5_000_000, 5K, 1.5M)"},
      {"rules.thresholds.file.hk = 'NaN'", "invalid number NaN (expected e.g. 500000, 5_000_000, 5K, 1.5M)"},
      {"rules.thresholds.file.hk = -nan", "invalid number nan (expected e.g. 500000, 5_000_000, 5K, 1.5M)"},
      {"[ignore]\npaths = 'a'", "invalid type: string \"a\", expected a sequence"},
      {"[ignore]\npaths = ['a', 5]", "invalid type: integer `5`, expected a string"},
      {"plugin = 1979-05-27", "invalid type: date-time `1979-05-27`, expected a string"},
      {"output.json = []", "invalid type: sequence, expected struct OutputArtifact"},
      {"plugin = {}", "invalid type: map, expected a string"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(error_message(text), message) << text;
}

TEST(ConfigSchema, PositionsPointAtKeyValueOrTable) {
  EXPECT_EQ(rendered_error("[ignore]\ntests = true\ntest-modules = false"),
            "TOML parse error at line 1, column 1\n  |\n1 | [ignore]\n  | ^^^^^^^^\nduplicate field `tests`\n");
  EXPECT_EQ(rendered_error("[rules.cycles]\n  mutual = \"é\""),
            "TOML parse error at line 2, column 12\n  |\n2 |   mutual = \"é\"\n  |            ^^^^\n"
            "invalid type: string \"é\", expected a bool (on/off) or a non-negative integer (max allowed cycles)\n");
}

TEST(ConfigSchema, MetadataTableErrorsNameTheKeyPath) {
  EXPECT_EQ(metadata_error("[package.metadata.quorvix]\nignore.tests = 1"),
            "invalid type: integer `1`, expected a boolean\nin `ignore.tests`\n");
  EXPECT_EQ(metadata_error("[package.metadata.quorvix.rules.cycles]\nmutual = -1"),
            "cycle budget must be a non-negative integer\nin `rules.cycles.mutual`\n");
  EXPECT_EQ(metadata_error("[package.metadata.quorvix.rules.cycles]\nloop = 1"),
            "unknown field `loop`, expected `mutual` or `chain`\nin `rules.cycles`\n");
  EXPECT_EQ(metadata_error("[package.metadata.quorvix]\nextra = 1"),
            "unknown field `extra`, expected one of `plugin`, `ignore`, `rules`, `output`\n");
  EXPECT_EQ(metadata_error("[package]\nmetadata.quorvix = 'rust'"),
            "invalid type: string \"rust\", expected struct Config\n");
  // A date-time reads as its text in a manifest.
  EXPECT_EQ(metadata_error("[package.metadata.quorvix]\nplugin = 1979-05-27"), "");
  // cargo reads a manifest that begins with a byte order mark, as some editors write one.
  EXPECT_EQ(metadata_error("\xEF\xBB\xBF[package.metadata.quorvix]\nplugin = 'rust'"), "");
}

// Told without quoting, an error keeps where it is and what was expected there, the schema's own
// names, and shows no line, key or value of the text.
TEST(ConfigSchema, UnquotedErrorsShowNothingOfTheText) {
  const std::string fields = "expected one of `plugin`, `ignore`, `rules`, `output`\n";
  const std::pair<std::string, std::string> cases[] = {
      {"API_TOKEN=ghp_TOKzz1\n", "TOML parse error at line 1, column 11\ninvalid value\n"},
      {"ghp_TOKzz1 = 1\n", "TOML parse error at line 1, column 1\nunknown field, " + fields},
      {"ghp_TOKzz1 = 1\nghp_TOKzz1 = 2\n", "TOML parse error at line 2, column 1\nduplicate key\n"},
      {"[ghp_TOKzz1]\n[ghp_TOKzz1]\n", "TOML parse error at line 2, column 1\nduplicate table\n"},
      {"[ignore]\npaths = \"ghp_TOKzz1\"\n",
       "TOML parse error at line 2, column 9\ninvalid type: string, expected a sequence\n"},
      {"plugin = 1979-05-27\n", "TOML parse error at line 1, column 10\ninvalid type: date-time, expected a string\n"},
      {"rules.thresholds.file.hk = 'ghp_TOKzz1'\n",
       "TOML parse error at line 1, column 28\ninvalid number (expected e.g. 500000, 5_000_000, 5K, 1.5M)\n"},
  };
  for (const auto& [text, unquoted] : cases) EXPECT_EQ(rendered_error(text, Quoting::nothing), unquoted) << text;

  // A manifest's table has no position: the message alone, and the keys that lead to it, which
  // are the schema's names.
  EXPECT_EQ(metadata_error("[package.metadata.quorvix]\nghp_TOKzz1 = 1", Quoting::nothing), "unknown field, " + fields);
  EXPECT_EQ(metadata_error("[package.metadata.quorvix]\nignore.tests = 'ghp_TOKzz1'", Quoting::nothing),
            "invalid type: string, expected a boolean\nin `ignore.tests`\n");
  EXPECT_EQ(metadata_error("[package]\nmetadata.quorvix = 1\nghp_TOKzz1 = 1\nghp_TOKzz1 = 2", Quoting::nothing),
            "TOML parse error at line 4, column 1\nduplicate key\n");
}
