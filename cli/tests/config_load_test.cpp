#include "quorvix/cli/config_load.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "pipeline_support.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace fs = std::filesystem;
using namespace quorvix::cli;

namespace {

std::string chain_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const quorvix::plugin_api::Error& error) {
    return error.what();
  }
  return "";
}

// A scratch tree that is also the working directory while the test runs.
class ConfigLookup : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvix-config-XXXXXX";
    work_ = fs::canonical(mkdtemp(pattern));
    previous_ = fs::current_path();
    fs::current_path(work_);
    fs::create_directory(work_ / "root");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(work_);
  }
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories((work_ / path).parent_path());
    std::ofstream(work_ / path) << text;
  }
  LoadedConfig load(const std::vector<std::string>& config_args = {}) {
    return load_config(work_ / "root", config_args, {}, {}, {});
  }
  fs::path work_;
  fs::path previous_;
};

}  // namespace

TEST_F(ConfigLookup, DefaultsWhenNothingIsFound) {
  testing::internal::CaptureStderr();
  auto loaded = load();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(loaded.config_file);
  EXPECT_NE(log.find("] config: built-in defaults (no config file found)\n"), std::string::npos) << log;
}

TEST_F(ConfigLookup, QuorvixTomlBeforeCargoTomlWorkingDirBeforeRoot) {
  write("Cargo.toml", "[package.metadata.quorvix]\nplugin = 'cargo-cwd'\n");
  write("root/quorvix.toml", "plugin = 'root'\n");
  EXPECT_EQ(load().config.plugin, "root");
  EXPECT_EQ(load().config_file, (work_ / "root/quorvix.toml").string());
  write("quorvix.toml", "plugin = 'cwd'\n");
  EXPECT_EQ(load().config.plugin, "cwd");
}

TEST_F(ConfigLookup, CargoTomlWithoutTableIsPassedOver) {
  write("Cargo.toml", "[package]\nname = 'x'\n[workspace]\nmetadata = 1\n");
  write("root/Cargo.toml", "[workspace.metadata.quorvix]\nplugin = 'ws'\n[package.metadata.quorvix]\nplugin = 'pkg'\n");
  auto loaded = load();
  EXPECT_EQ(loaded.config.plugin, "ws");
  EXPECT_EQ(loaded.config_file, (work_ / "root/Cargo.toml").string() + "#metadata.quorvix");
}

// What cargo reads, quorvix reads, in a Cargo.toml and in its own file alike.
TEST_F(ConfigLookup, TomlOneDotOneFormsAreRead) {
  const std::string table = "plugin = \"\\x72ust\"\nignore = {\n  paths = [\"\\e\"],\n}\n";
  write("Cargo.toml", "[package]\nname = 'x'\n[dependencies]\na = {\n  path = \"../a\",\n}\n"
                      "[package.metadata.quorvix]\n" + table + "output.json.path = 07:32\n");
  auto loaded = load();
  EXPECT_EQ(loaded.config.plugin, "rust");
  EXPECT_EQ(loaded.config.ignore.paths, std::vector<std::string>{"\x1b"});
  EXPECT_EQ(loaded.config.output.json.path, "07:32:00");
  write("quorvix.toml", table);
  loaded = load();
  EXPECT_EQ(loaded.config_file, (work_ / "quorvix.toml").string());
  EXPECT_EQ(loaded.config.plugin, "rust");
  EXPECT_EQ(loaded.config.ignore.paths, std::vector<std::string>{"\x1b"});
}

TEST_F(ConfigLookup, BrokenCargoTomlInWorkingDirStopsTheSearch) {
  write("Cargo.toml", "[package\n");
  write("root/Cargo.toml", "[package.metadata.quorvix]\n");
  EXPECT_EQ(chain_of([&] { load(); }).rfind("parsing " + (work_ / "Cargo.toml").string() + ": TOML parse error", 0),
            0u);
}

TEST_F(ConfigLookup, OnlyTheFirstConfigPathIsRead) {
  write("conf/a.toml", "plugin = 'a'\n");
  write("quorvix.toml", "plugin = 'found'\n");
  auto loaded = load({"conf/a.toml", "plugin=override", "missing.toml"});
  EXPECT_EQ(loaded.config.plugin, "override");
  EXPECT_EQ(loaded.config_file, "conf/a.toml");
  EXPECT_EQ(chain_of([&] { load({"missing.toml"}); }), "reading missing.toml: No such file or directory (os error 2)");
}

// A found file must lie, links followed, inside the directory it was found in, and one named with
// --config in the analysed tree's checkout inside that checkout, out of its `.git`; one named
// outside any checkout may lead anywhere. The refusal quotes nothing of what the link leads to.
TEST_F(ConfigLookup, FoundFilesThatLeadOutOfTheirDirectoryAreRefused) {
  write("shared.toml", "plugin = 'shared'\n");
  struct Case {
    const char* link;
    const char* target;
    fs::path found_in;
  };
  const Case cases[] = {
      {"quorvix.toml", "/proc/self/environ", work_},
      {"Cargo.toml", "/proc/self/environ", work_},
      {"root/quorvix.toml", "../shared.toml", work_ / "root"},
      {"root/Cargo.toml", "/proc/self/environ", work_ / "root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    fs::create_symlink(c.target, work_ / c.link);
    EXPECT_EQ(chain_of([&] { load(); }),
              "reading " + (work_ / c.link).string() + ": leads outside " + c.found_in.string() + ", where it was found");
    fs::remove(work_ / c.link);
  }

  write("root/conf/real.toml", "plugin = 'inside'\n");
  fs::create_symlink("conf/real.toml", work_ / "root/quorvix.toml");
  EXPECT_EQ(load().config.plugin, "inside");
  fs::create_symlink("../shared.toml", work_ / "root/named.toml");
  EXPECT_EQ(chain_of([&] { load({"root/named.toml"}); }),
            "reading root/named.toml: leads outside the checkout " + (work_ / "root").string() + " that holds it; name the file it leads to with --config");
  write("root/.git/config", "[remote \"origin\"]\n");
  fs::create_symlink(".git/config", work_ / "root/git.toml");
  EXPECT_EQ(chain_of([&] { load({"root/git.toml"}); }),
            "reading root/git.toml: leads outside the checkout " + (work_ / "root").string() + " that holds it; name the file it leads to with --config");
  // Named through a link of the caller's to the checkout, it is still the checkout's.
  fs::create_directory_symlink("root", work_ / "linked-root");
  EXPECT_EQ(chain_of([&] { load({(work_ / "linked-root/named.toml").string()}); }),
            "reading " + (work_ / "linked-root/named.toml").string() + ": leads outside the checkout " +
                (work_ / "root").string() + " that holds it; name the file it leads to with --config");
  fs::create_symlink("loop.toml", work_ / "root/loop.toml");
  EXPECT_EQ(chain_of([&] { load({"root/loop.toml"}); }),
            "reading root/loop.toml: Too many levels of symbolic links (os error 40)");
  fs::create_symlink("root/named.toml", work_ / "mine.toml");
  EXPECT_EQ(load({"mine.toml"}).config.plugin, "shared");
}

// Of a repository rooted at the caller's home (dotfiles, or a CI job's workspace that is also
// HOME), only what git tracks came with a pull request: a tracked link named there is held to the
// repository, the caller's own untracked link is the caller's, wherever it leads.
TEST_F(ConfigLookup, ANamedFileInAHomeKeptInGitIsTheRepositorysOnlyWhereGitTracksIt) {
  write("shared.toml", "plugin = 'shared'\n");
  fs::create_directories(work_ / "home");
  fs::create_symlink("../shared.toml", work_ / "home/tracked.toml");
  test_support::make_git_repo(work_ / "home");
  fs::create_symlink("../shared.toml", work_ / "home/mine.toml");
  test_support::ScopedEnv home("HOME", (work_ / "home").string());
  std::string log;
  EXPECT_EQ(test_support::capture_stderr(log, [&] { return load({(work_ / "home/mine.toml").string()}); }).config.plugin,
            "shared");
  EXPECT_EQ(chain_of([&] { test_support::capture_stderr(log, [&] { return load({"home/tracked.toml"}); }); }),
            "reading home/tracked.toml: leads outside the checkout " + (work_ / "home").string() +
                " that holds it; name the file it leads to with --config");
}

// A link in the tree may lead to any file in it, such as a secret an earlier CI step wrote into
// the checkout: the errors of a file read through one tell where they are and what was expected,
// and nothing of its text. Read plainly, it is quoted as ever.
TEST_F(ConfigLookup, ErrorsOfAFileALinkInTheTreeLeadsToQuoteNothingOfIt) {
  const std::string secret = "ghp_TOKzz1234567";
  const std::string fields = "unknown field, expected one of `plugin`, `ignore`, `rules`, `output`\n";
  const std::string found = (work_ / "root").string();
  struct Case {
    const char* name;
    std::string document;
    std::string context;
    std::string unquoted;
  };
  const Case cases[] = {
      {"quorvix.toml", "API_TOKEN=" + secret + "\n", "parsing " + found + "/quorvix.toml",
       "TOML parse error at line 1, column 11\ninvalid value\n"},
      {"quorvix.toml", "API_TOKEN=\"" + secret + "\"\n", "parsing " + found + "/quorvix.toml",
       "TOML parse error at line 1, column 1\n" + fields},
      {"quorvix.toml", "[ignore]\npaths = '" + secret + "'\n", "parsing " + found + "/quorvix.toml",
       "TOML parse error at line 2, column 9\ninvalid type: string, expected a sequence\n"},
      {"Cargo.toml", "API_TOKEN=" + secret + "\n", "parsing " + found + "/Cargo.toml",
       "TOML parse error at line 1, column 11\ninvalid value\n"},
      {"Cargo.toml", "[package.metadata.quorvix]\n" + secret + " = 1\n",
       "parsing [*.metadata.quorvix] in " + found + "/Cargo.toml", fields},
      {"Cargo.toml", "[package.metadata.quorvix]\nignore.paths = '" + secret + "'\n",
       "parsing [*.metadata.quorvix] in " + found + "/Cargo.toml",
       "invalid type: string, expected a sequence\nin `ignore.paths`\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    write("root/.env", c.document);
    fs::create_symlink(".env", work_ / "root" / c.name);
    EXPECT_EQ(chain_of([&] { load(); }), c.context + ": " + c.unquoted);
    fs::remove(work_ / "root" / c.name);
    write(fs::path("root") / c.name, c.document);
    const std::string plain = chain_of([&] { load(); });
    EXPECT_EQ(plain.rfind(c.context + ": ", 0), 0u) << plain;
    EXPECT_NE(plain.find(secret), std::string::npos) << plain;
    fs::remove(work_ / "root" / c.name);
  }

  // Named with --config, through any link, the checkout's or the caller's own: without a `.git`
  // nothing tells them apart. Named plainly, it is quoted.
  const Case& named = cases[0];
  const std::string quoted = chain_of([&] { parse_config(named.document); });
  write("root/.env", named.document);
  write("own.env", named.document);
  fs::create_directory_symlink(".", work_ / "root/here");
  fs::create_symlink("root/.env", work_ / "mine.toml");
  fs::create_symlink("own.env", work_ / "own.toml");
  EXPECT_EQ(chain_of([&] { load({"root/.env"}); }), "parsing root/.env: " + quoted);
  for (const char* linked : {"root/here/.env", "mine.toml", "own.toml"}) {
    EXPECT_EQ(chain_of([&] { load({linked}); }), std::string("parsing ") + linked + ": " + named.unquoted);
  }
}

TEST(ConfigLayers, AppliedInOrderLaterWins) {
  Config config;
  config.ignore.paths = {"from-file"};
  auto loaded = [&] {
    testing::internal::CaptureStderr();
    char pattern[] = "/tmp/quorvix-layers-XXXXXX";
    fs::path dir = mkdtemp(pattern);
    std::ofstream(dir / "q.toml") << "ignore.paths = ['from-file']\nrules.thresholds.file.hk = 1\n";
    auto result = load_config(dir, {(dir / "q.toml").string(), "plugin=a", "ignore.paths=a, b ,,c", "plugin=b",
                                    "rules.thresholds.file.hk=2K", "rules.cycles.chain=+7", "ignore.test_modules=off"},
                              {"glob"}, {"chain=off", "mutual=007"}, {"file.hk=5K", "file.loc=1_500"});
    fs::remove_all(dir);
    testing::internal::GetCapturedStderr();
    return result.config;
  }();
  EXPECT_EQ(loaded.plugin, "b");
  EXPECT_EQ(loaded.ignore.paths, (std::vector<std::string>{"from-file", "a", "b", "", "c", "glob"}));
  EXPECT_FALSE(loaded.ignore.tests);
  EXPECT_EQ(loaded.rules.cycles.chain, CycleBudget::off());
  EXPECT_EQ(loaded.rules.cycles.mutual, CycleBudget::allow(7));
  EXPECT_EQ(loaded.rules.thresholds.file.hk, 5000);
  EXPECT_EQ(loaded.rules.thresholds.file.loc, 1500);
}

TEST(ConfigLayers, ErrorTexts) {
  auto run = [](std::vector<std::string> inline_items, std::vector<std::string> cycle_rules,
                std::vector<std::string> thresholds) {
    testing::internal::CaptureStderr();
    std::string chain = chain_of([&] {
      std::vector<std::string> config_args = {"/dev/null"};
      config_args.insert(config_args.end(), inline_items.begin(), inline_items.end());
      load_config("/", config_args, {}, cycle_rules, thresholds);
    });
    testing::internal::GetCapturedStderr();
    return chain;
  };
  const char* number = " (expected e.g. 500000, 5_000_000, 5K, 1.5M)";
  EXPECT_EQ(run({"a=b.toml"}, {}, {}), "unknown config key a");
  EXPECT_EQ(run({"ignore.test-modules=off"}, {}, {}), "unknown config key ignore.test-modules");
  EXPECT_EQ(run({"ignore.tests=ON"}, {}, {}), "expected on|off, got ON");
  EXPECT_EQ(run({"rules.cycles.loop=on"}, {}, {}), "unknown cycle kind loop; expected mutual|chain");
  EXPECT_EQ(run({"rules.cycles.loop=x"}, {}, {}),
            "cycle rule must be on|off or a non-negative integer, got x: invalid digit found in string");
  EXPECT_EQ(run({"rules.thresholds.a.b.c=x"}, {}, {}), "threshold must be file.METRIC, got: a.b.c");
  EXPECT_EQ(run({"rules.thresholds.file.nope=x"}, {}, {}),
            std::string("in --config rules.thresholds.file.nope=x: invalid number x") + number +
                ": invalid float literal");
  EXPECT_EQ(run({"rules.thresholds.file.nope=1"}, {}, {}),
            "unknown metric nope; expected hk|cyclomatic|cognitive|fan_in|fan_out|loc");
  EXPECT_EQ(run({}, {"chain"}, {}), "--cycle-rule must be key=value, got: chain");
  EXPECT_EQ(run({}, {"loop=x"}, {}),
            "cycle rule must be on|off or a non-negative integer, got x: invalid digit found in string");
  EXPECT_EQ(run({}, {}, {"file.hk"}), "--threshold must be key=value, got: file.hk");
  EXPECT_EQ(run({}, {}, {"a.b.c=x"}),
            std::string("in --threshold a.b.c=x: invalid number x") + number + ": invalid float literal");
  EXPECT_EQ(run({}, {}, {"file.fan.in=3"}), "threshold must be file.METRIC, got: file.fan.in");
  EXPECT_EQ(run({}, {}, {"module.hk=3"}), "unknown threshold scope module; the only scope is `file`");
}

TEST(ConfigLayers, CycleRuleGrammar) {
  EXPECT_EQ(parse_cycle_rule("on"), CycleBudget::allow(0));
  EXPECT_EQ(parse_cycle_rule("false"), CycleBudget::off());
  EXPECT_EQ(parse_cycle_rule("+7"), CycleBudget::allow(7));
  EXPECT_EQ(parse_cycle_rule("4294967295"), CycleBudget::allow(4294967295u));
  const std::pair<const char*, const char*> failures[] = {
      {"", "cannot parse integer from empty string"}, {"+", "invalid digit found in string"},
      {"-1", "invalid digit found in string"},        {"ON", "invalid digit found in string"},
      {"1_0", "invalid digit found in string"},       {"4294967296", "number too large to fit in target type"},
      {"99999999999x", "number too large to fit in target type"},
  };
  for (auto [text, cause] : failures) {
    EXPECT_EQ(chain_of([&] { parse_cycle_rule(text); }),
              std::string("cycle rule must be on|off or a non-negative integer, got ") + text + ": " + cause);
  }
}
