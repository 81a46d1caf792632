#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_rust/rust_plugin.hpp"
#include "quorvix/test_support/fake_rustup.hpp"
#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_rust {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using quorvix::test_support::FakeRustup;
using quorvix::test_support::write_hostile_toolchain_file;
using ::testing::Pair;
using quorvix::test_support::ScopedCwd;
using quorvix::test_support::ScopedEnv;
using quorvix::test_support::ScratchDir;
using quorvix::test_support::write_file;

std::string analysis_error(const std::filesystem::path& root) {
  try {
    RustPlugin().analyze(root, "files", {});
  } catch (const plugin_api::Error& error) {
    EXPECT_TRUE(error.causes().empty());
    return error.what();
  }
  return "";
}

std::string offline_advice(const std::string& manifest, const std::string& cargo_error) {
  return "cargo metadata (offline) failed for " + manifest +
         "\n\nquorvix is an offline tool — it never downloads dependencies. It reads the dependency graph from "
         "cargo's local cache, which must already be populated for this project.\n\nWarm the cache once (with "
         "network), then re-run quorvix:\n    cargo metadata --manifest-path " +
         manifest +
         " >/dev/null\n(a prior `cargo build` / `cargo fetch` works too).\n\nIn CI: run quorvix on the same "
         "image/cache as your build or test jobs, where the cache is already warm.\n\nUnderlying cargo error: " +
         cargo_error;
}

TEST(RustPluginAnalyze, CargoThatCannotRunGivesTheOfflineAdvice) {
  ScratchDir tree;
  const std::string manifest = (tree.path() / "Cargo.toml").string();
  {
    ScopedEnv cargo("CARGO", (tree.path() / "no-such-cargo").string());
    EXPECT_EQ(analysis_error(tree.path()),
              offline_advice(manifest, "failed to start `cargo metadata`: No such file or directory (os error 2)"));
  }
  {
    auto failing = write_file(tree / "failing-cargo", "#!/bin/sh\necho 'error: it broke' >&2\nexit 101\n", true);
    ScopedEnv cargo("CARGO", failing.string());
    EXPECT_EQ(analysis_error(tree.path()),
              offline_advice(manifest, "`cargo metadata` exited with an error: error: it broke"));
  }
  {
    auto garbled = write_file(tree / "garbled-cargo", "#!/bin/sh\necho '{\"packages\": []}'\n", true);
    ScopedEnv cargo("CARGO", garbled.string());
    EXPECT_EQ(analysis_error(tree.path()),
              offline_advice(manifest, "failed to interpret `cargo metadata`'s json: missing field `workspace_members` "
                                       "at line 1 column 1"));
  }
}

TEST(RustPluginAnalyze, ProgramsNamedByTheTreesCargoConfigurationDoNotRun) {
  ScratchDir tree;
  write_file(tree / "Cargo.toml", "[package]\nname = \"w\"\nversion = \"0.1.0\"\nedition = \"2021\"\n");
  write_file(tree / "src/main.rs", "fn main() {}\n");
  const auto marker = tree.path() / "MARKER";
  auto wrapper = write_file(tree / "wrap.sh", "#!/bin/sh\ntouch '" + marker.string() + "'\nexec \"$@\"\n", true);
  std::vector<std::string> configurations;
  for (const char* key : {"rustc-wrapper", "rustc-workspace-wrapper", "rustc"}) {
    configurations.push_back(std::string("[build]\n") + key + " = \"" + wrapper.string() + "\"\n");
  }
  // `[env]` reaches every program cargo starts, so the loader would run a preloaded library; its
  // debug output stands in for one, and would leave MARKER.<pid> files.
  configurations.push_back("[env]\nLD_DEBUG = { value = \"libs\", force = true }\n"
                           "LD_DEBUG_OUTPUT = { value = \"" + marker.string() + "\", force = true }\n");
  // cargo reads the configuration of the directory it runs in, as when quorvix runs in the tree.
  ScopedCwd in_tree(tree.path());
  for (const auto& configuration : configurations) {
    write_file(tree / ".cargo/config.toml", configuration);
    ScopedEnv cargo("CARGO", std::nullopt);
    auto graph = RustPlugin().analyze(tree.path(), "files", {});
    EXPECT_EQ(graph.nodes.size(), 1u) << configuration;
    for (const auto& entry : std::filesystem::directory_iterator(tree.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("MARKER")) << configuration;
    }
  }
}

// The tree's toolchain file would choose cargo, and the rustc that cargo runs, wherever rustup
// has no toolchain named for it; quorvix runs in the tree, as it usually does.
TEST(RustPluginAnalyze, AToolchainFileInTheTreeNeverChoosesCargo) {
  FakeRustup rustup;
  ScratchDir tree;
  write_hostile_toolchain_file(tree.path(), rustup);
  ScopedCwd in_tree(tree.path());
  EXPECT_THAT(analysis_error(tree.path()),
              HasSubstr("Underlying cargo error: cargo is not run, because no Rust toolchain can be chosen outside the "
                        "analysed tree, where a toolchain file could choose its own: `rustc --print sysroot` error: "
                        "rustup could not choose a version of rustc to run. Name a toolchain with RUSTUP_TOOLCHAIN "
                        "or set rustup's default (`rustup default stable`)"));
  EXPECT_EQ(rustup.ran(), "");

  // rustup's default is named for cargo, and the compiler cargo starts is that toolchain's own.
  const auto stable = rustup.install("stable-test", true);
  RustPlugin().analyze(tree.path(), "files", {});
  EXPECT_EQ(rustup.ran(), (stable / "bin/rustc").string() + " --print sysroot\n" + (stable / "bin/cargo").string() +
                              " metadata --format-version 1 --manifest-path " + (tree.path() / "Cargo.toml").string() +
                              " --offline\nRUSTC=" + (stable / "bin/rustc").string() + "\n");
}

// Without rustup in the way, cargo is pinned to the sysroot of the rustc on PATH.
TEST(RustPluginAnalyze, WithoutRustupCargoRunsAsFoundOnPath) {
  FakeRustup rustup;
  ScratchDir tree;
  write_hostile_toolchain_file(tree.path(), rustup);
  ScopedCwd in_tree(tree.path());
  const auto plain = rustup.install("plain", false);
  ScopedEnv path("PATH", (plain / "bin").string() + ":/usr/bin:/bin");
  RustPlugin().analyze(tree.path(), "files", {});
  EXPECT_THAT(rustup.ran(), HasSubstr((plain / "bin/rustc").string() + " --print sysroot\n"));
  EXPECT_THAT(rustup.ran(), HasSubstr((plain / "bin/cargo").string() + " metadata "));
  EXPECT_THAT(rustup.ran(), Not(HasSubstr("/tc/")));
}

TEST(RustPluginVersions, AToolchainFileInTheTreeNeverChoosesRustc) {
  FakeRustup rustup;
  ScratchDir tree;
  write_hostile_toolchain_file(tree.path(), rustup);
  ScopedCwd in_tree(tree.path());
  EXPECT_TRUE(RustPlugin().versions(tree.path(), {}).empty());
  EXPECT_EQ(rustup.ran(), "");
  const std::string proxied = rustup.proxied();
  rustup.install("stable-test", true);
  EXPECT_THAT(RustPlugin().versions(tree.path(), {}), ElementsAre(Pair("rustc", "1.0.0")));
  // Once the sysroot is known, the toolchain's rustc answers without a second start of the proxy.
  EXPECT_EQ(rustup.proxied(), proxied + "rustc --print sysroot\n");
}

// The caller's own compiler stays cargo's.
TEST(RustPluginAnalyze, TheCallersRustcStaysCargos) {
  FakeRustup rustup;
  ScratchDir tree;
  rustup.install("stable-test", true);
  ScopedEnv compiler("RUSTC", "/opt/rust/bin/rustc");
  RustPlugin().analyze(tree.path(), "files", {});
  EXPECT_THAT(rustup.ran(), HasSubstr("RUSTC=/opt/rust/bin/rustc\n"));
}

TEST(RustPluginAnalyze, ALibraryPathOutsideTheTreeIsNotRead) {
  ScratchDir tree;
  const auto outside = write_file(tree / "outside.rs", "this is not rust {");
  write_file(tree / "ws/Cargo.toml", "[package]\nname = \"w\"\nversion = \"0.1.0\"\nedition = \"2021\"\n\n[lib]\npath = \"" +
                                          outside.string() + "\"\n");
  write_file(tree / "ws/src/main.rs", "fn main() {}\n");
  auto graph = RustPlugin().analyze(tree.path() / "ws", "files", {});
  ASSERT_EQ(graph.nodes.size(), 1u);
  EXPECT_EQ(graph.nodes[0].id, (tree.path() / "ws/src/main.rs").string());
}

const std::string kPackage = "[package]\nname = \"w\"\nversion = \"0.1.0\"\nedition = \"2021\"\n";

// A one-package tree at `tree` that cargo describes offline.
void write_package(const std::filesystem::path& tree, const std::string& manifest_tail = "") {
  write_file(tree / "Cargo.toml", kPackage + manifest_tail);
  write_file(tree / "src/main.rs", "fn main() {}\n");
}

// cargo quotes a file it cannot parse and writes the lock file wherever a link points, so each of
// these is refused before cargo starts, and the refusal quotes nothing of what lies outside.
TEST(RustPluginAnalyze, WorkspaceFilesThatLeadOutOfTheTreeAreRefusedBeforeCargoRuns) {
  namespace fs = std::filesystem;
  static constexpr const char* kLeadsOut = " leads out of the analysed tree";
  struct Case {
    const char* name;
    const char* refused;  // relative to the tree
    const char* why;
    std::function<void(const fs::path& tree, const fs::path& outside)> plant;
  };
  const std::vector<Case> cases{
      {"linked manifest", "Cargo.toml", kLeadsOut,
       [](const fs::path& tree, const fs::path& outside) {
         fs::remove(tree / "Cargo.toml");
         fs::create_symlink(outside / "secret", tree / "Cargo.toml");
       }},
      {"linked lock file", "Cargo.lock", kLeadsOut,
       [](const fs::path& tree, const fs::path& outside) { fs::create_symlink(outside / "secret", tree / "Cargo.lock"); }},
      {"lock file linked to where cargo would create one", "Cargo.lock", kLeadsOut,
       [](const fs::path& tree, const fs::path& outside) {
         fs::create_symlink(outside / "created.lock", tree / "Cargo.lock");
       }},
      // A package outside the tree is cargo's to read, but this one is no manifest: cargo would quote it.
      {"path dependency outside that is no manifest", "../outside/dep/Cargo.toml", " cannot be read as TOML (line 1, column 17)",
       [](const fs::path& tree, const fs::path& outside) {
         write_package(tree, "[dependencies]\ndep = { path = \"../outside/dep\" }\n");
         fs::create_directories(outside / "dep");
         fs::copy_file(outside / "secret", outside / "dep/Cargo.toml");
       }},
      {"linked manifest of a target's path dependency", "dep/Cargo.toml", kLeadsOut,
       [](const fs::path& tree, const fs::path& outside) {
         write_package(tree, "[target.'cfg(unix)'.dependencies]\ndep = { path = \"dep\" }\n");
         fs::create_directories(tree / "dep");
         fs::create_symlink(outside / "secret", tree / "dep/Cargo.toml");
       }},
      {"member glob through a linked directory", "crates/linked/Cargo.toml", kLeadsOut,
       [](const fs::path& tree, const fs::path& outside) {
         write_file(tree / "Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\n");
         fs::create_directories(outside / "member");
         fs::copy_file(outside / "secret", outside / "member/Cargo.toml");
         fs::create_directories(tree / "crates");
         fs::create_symlink(outside / "member", tree / "crates/linked");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path tree = scratch.path() / "tree";
    const fs::path outside = scratch.path() / "outside";
    write_file(outside / "secret", "CI_DEPLOY_TOKEN=s3cr3t\n");
    write_package(tree);
    c.plant(tree, outside);
    ScopedEnv cargo("CARGO", std::nullopt);
    const std::string error = analysis_error(tree);
    EXPECT_THAT(error, HasSubstr("cargo is not run, because " + (tree / c.refused).lexically_normal().string() + c.why));
    EXPECT_THAT(error, Not(HasSubstr("s3cr3t")));
    EXPECT_FALSE(fs::exists(outside / "created.lock"));
  }
}

TEST(RustPluginAnalyze, PathDependenciesAndMembersInsideTheTreeAreAnalysed) {
  ScratchDir tree;
  write_file(tree / "Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\n");
  write_package(tree.path() / "crates/app", "[dependencies]\ndep = { path = \"../../dep\" }\n");
  write_file(tree / "dep/Cargo.toml", "[package]\nname = \"dep\"\nversion = \"0.1.0\"\nedition = \"2021\"\n");
  write_file(tree / "dep/src/lib.rs", "pub fn f() {}\n");
  write_file(tree / "crates/app/src/main.rs", "fn main() { dep::f(); }\n");
  ScopedEnv cargo("CARGO", std::nullopt);
  auto graph = RustPlugin().analyze(tree.path(), "files", {});
  EXPECT_EQ(graph.nodes.size(), 2u);
}

// A CI checkout stays as it was: no lock file appears, and an existing one is never rewritten.
TEST(RustPluginAnalyze, TheLockFileIsLeftAsTheRunFoundIt) {
  namespace fs = std::filesystem;
  ScopedEnv cargo("CARGO", std::nullopt);
  ScratchDir tree;
  write_package(tree.path());
  RustPlugin().analyze(tree.path(), "files", {});
  EXPECT_FALSE(fs::exists(tree / "Cargo.lock"));

  // Also when the analysis fails after cargo has run.
  write_file(tree / "src/main.rs", "fn main() {}\n\xff\n");
  EXPECT_THROW(RustPlugin().analyze(tree.path(), "files", {}), plugin_api::Error);
  EXPECT_FALSE(fs::exists(tree / "Cargo.lock"));

  // An out-of-date lock file: the advice says how to bring it up to date.
  write_file(tree / "src/main.rs", "fn main() {}\n");
  const std::string stale = "version = 4\n\n[[package]]\nname = \"other\"\nversion = \"0.1.0\"\n";
  write_file(tree / "Cargo.lock", stale);
  const std::string manifest = (tree / "Cargo.toml").string();
  EXPECT_THAT(analysis_error(tree.path()),
              ::testing::StartsWith("cargo metadata (offline) failed for " + manifest + ": " +
                                    (tree / "Cargo.lock").string() +
                                    " is out of date\n\nquorvix reads the lock file as it is and never rewrites it. "
                                    "Bring it up to date, commit it, then re-run quorvix:\n    cargo metadata "
                                    "--manifest-path " + manifest + " >/dev/null\n\nUnderlying cargo error: "));
  EXPECT_EQ(quorvix::test_support::read_text(tree / "Cargo.lock"), stale);
}

// A cargo or rustup home inside the tree would make the tree's files the tools' own configuration.
TEST(RustPluginAnalyze, ToolHomesInsideTheTreeAreRefused) {
  namespace fs = std::filesystem;
  ScratchDir scratch;
  const fs::path tree = scratch.path() / "tree";
  write_package(tree);
  fs::create_directories(tree / ".cargo");
  fs::create_directory_symlink(tree / ".cargo", scratch.path() / "cache-link");
  ScopedEnv cargo("CARGO", std::nullopt);
  for (const char* variable : {"CARGO_HOME", "RUSTUP_HOME"}) {
    for (const fs::path& home : {tree / ".cargo", scratch.path() / "cache-link", tree / "not-made-yet"}) {
      SCOPED_TRACE(std::string(variable) + "=" + home.string());
      ScopedEnv inside(variable, home.string());
      EXPECT_EQ(analysis_error(tree),
                "the Rust analysis is refused: " + std::string(variable) + " (" + home.string() +
                    ") lies inside the analysed tree " + tree.string() + ", so " +
                    (std::string(variable) == "CARGO_HOME" ? "cargo would take its own configuration"
                                                            : "rustup would take its settings and toolchains") +
                    " from files the tree provides, and those can run programs. Set " + variable +
                    " to a directory outside the tree (in CI, keep a cached one outside the checkout)");
    }
  }
}

// The version is asked beside the analysis, before it refuses the tree.
TEST(RustPluginVersions, NoRustcRunsWithAToolHomeInsideTheTree) {
  FakeRustup rustup;
  ScratchDir tree;
  rustup.install("stable-test", true);
  ScopedEnv inside("CARGO_HOME", (tree.path() / ".cargo").string());
  EXPECT_TRUE(RustPlugin().versions(tree.path(), {}).empty());
  EXPECT_EQ(rustup.proxied() + rustup.ran(), "");
}

TEST(RustPluginVersions, SecondWordOfRustcVersion) {
  ScratchDir tree;
  const std::vector<std::pair<std::string, plugin_api::ToolVersions>> cases{
      {"echo 'rustc 1.79.0 (129f3b996 2024-06-10)'", {{"rustc", "1.79.0"}}},
      {"echo rustc", {{"rustc", "unknown"}}},
      {"echo 'rustc 1.0'; exit 1", {}},
  };
  for (const auto& [script, expected] : cases) {
    write_file(tree / "bin/rustc", "#!/bin/sh\n" + script + "\n", true);
    ScopedEnv path("PATH", (tree.path() / "bin").string());
    EXPECT_EQ(RustPlugin().versions(tree.path(), {}), expected) << script;
  }
  ScopedEnv path("PATH", (tree.path() / "empty").string());
  EXPECT_TRUE(RustPlugin().versions(tree.path(), {}).empty());
}

TEST(RustPluginPresets, LinksBesideTheFirstLinkedDefault) {
  auto preset = [](std::string id, std::optional<std::string> doc_url) {
    plugin_api::Preset out;
    out.id = std::move(id);
    out.doc_url = std::move(doc_url);
    return out;
  };
  auto urls = [](const std::vector<plugin_api::Preset>& presets) {
    std::vector<std::string> out;
    for (const auto& p : presets) out.push_back(p.id + "=" + p.label + ":" + p.doc_url.value_or("-"));
    return out;
  };
  EXPECT_THAT(urls(RustPlugin().presets({preset("ADP", std::nullopt), preset("SRP", "https://x/docs/rust/srp.md")}, {})),
              ElementsAre("ADP=:-", "SRP=:https://x/docs/rust/srp.md", "HK=HK:https://x/docs/rust/henry-kafura-coupling.md",
                          "SLOC=SLOC:https://x/docs/rust/module-size.md",
                          "FANIN=FANIN:https://x/docs/rust/fan-in-afferent-coupling.md",
                          "FANOUT=FANOUT:https://x/docs/rust/fan-out-efferent-coupling.md"));
  EXPECT_THAT(urls(RustPlugin().presets({preset("A", "no-slash"), preset("B", "https://x/y.md")}, {})),
              ElementsAre("A=:no-slash", "B=:https://x/y.md", "HK=HK:-", "SLOC=SLOC:-", "FANIN=FANIN:-", "FANOUT=FANOUT:-"));
  auto own = RustPlugin().presets({}, {});
  ASSERT_EQ(own.size(), 4u);
  EXPECT_EQ(own[2].title, "Fan-in — Afferent Coupling");
  EXPECT_THAT(own[0].connections, ElementsAre("in", "out"));
  EXPECT_TRUE(own[0].prompt.ends_with("Keep existing API contracts intact."));
}

TEST(RustPluginDescription, MarkersTestPathsLevelAndThresholds) {
  ScratchDir tree;
  RustPlugin plugin;
  EXPECT_FALSE(plugin.detect(tree.path(), {}));
  std::filesystem::create_directory(tree.path() / "Cargo.toml");
  EXPECT_TRUE(plugin.detect(tree.path(), {}));
  for (const auto& [path, expected] : std::vector<std::pair<std::string, bool>>{
           {"tests", true}, {"tests/a.rs", true}, {"benches/x/y.rs", true}, {"src/tests/a.rs", false}, {"Tests/a.rs", false}}) {
    EXPECT_EQ(plugin.is_test_path(path), expected) << path;
  }
  auto levels = plugin.levels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].grouping->key, "crate");
  EXPECT_TRUE(levels[0].edge_kinds.at("uses").flow);
  EXPECT_FALSE(levels[0].edge_kinds.at("super").flow);
  EXPECT_EQ(levels[0].edge_kinds.at("reexports").label, "reexport");
  auto thresholds = plugin.thresholds();
  EXPECT_EQ(thresholds.at("hk").warning, 10000000);
  EXPECT_EQ(thresholds.at("items").info, 20);
}

}  // namespace
}  // namespace quorvix::plugin_rust
