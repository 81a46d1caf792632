#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glob_component.hpp"
#include "member_globs.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_rust {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using quorvix::test_support::ScratchDir;
using quorvix::test_support::write_file;

// The glob crate's rules, as cargo 1.95 applies them to workspace members.
TEST(GlobComponent, MatchesNamesAsCargosGlobCrateDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const std::vector<Case> cases{
      {"[^a]", "^", true},         {"[^a]", "a", true},       {"[^a]", "b", false},      // `^` negates nothing
      {"[!a]", "a", false},        {"[!a]", "b", true},       {"[!a]", "é", true},       // `!` does
      {"x\\*", "x\\y", true},      {"x\\*", "x*", false},                                // `\` escapes nothing
      {"?", "é", true},            {"?", "ab", false},        {"?", "", false},          // one character, not one byte
      {"*", ".hidden", true},      {"*", "", true},           {"a*", "a", true},         // leading dots included
      {"*a*b", "xaxxb", true},     {"*a*b", "xab_", false},   {"*a*b*", "ba", false},
      {"[]a]", "]", true},         {"[]a]", "a", true},       {"[!]a]", "]", false},     // `]` first is in the class
      {"[!]a]", "-", true},        {"[a-]", "-", true},       {"[a-]", "b", false},      // `-` at an end is itself
      {"[a-c-e]", "b", true},      {"[a-c-e]", "d", false},   {"[a-c-e]", "-", true},
      {"[é-ê]", "ê", true},        {"[é-ê]", "e", false},     {"[z-a]", "m", false},     // ranges of scalars
      {".*", ".", true},           {".*", "..", true},        {"A", "a", false},         // case counts
      {"*", "\xff", false},        {"?", "\xc3", false},                                 // a name that is no text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
    const auto component = GlobComponent::parse(c.pattern);
    ASSERT_TRUE(component.has_value());
    EXPECT_EQ(component->matches(c.name), c.matches);
  }
}

TEST(GlobComponent, RefusesWhatTheGlobCrateRefuses) {
  // A backslash escapes nothing, so `\[` opens a class that nothing closes.
  for (const char* text : {"[", "[a", "[]", "[!]", "[!a", "*[", "\\[", "a**", "**b", "***"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(GlobComponent::parse(text).has_value());
  }
  for (const char* text : {"]", "a]", "**", "[!]]", "[[]"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(GlobComponent::parse(text).has_value());
  }
  EXPECT_TRUE(is_valid_glob("/r/**/x/**"));
  EXPECT_FALSE(is_valid_glob("/r/a**/x"));
  EXPECT_FALSE(is_valid_glob("/r/[a"));
}

TEST(GlobComponent, KnowsItsLiteralsAndDepths) {
  EXPECT_EQ(GlobComponent::parse("a]b")->literal(), "a]b");
  EXPECT_EQ(GlobComponent::parse("")->literal(), "");
  EXPECT_FALSE(GlobComponent::parse("a?")->literal().has_value());
  EXPECT_TRUE(GlobComponent::parse("**")->is_any_depth());
  EXPECT_FALSE(GlobComponent::parse("*")->is_any_depth());
  EXPECT_TRUE(GlobComponent::parse(".[!.]*")->starts_with_dot());
  EXPECT_FALSE(GlobComponent::parse("[.]*")->starts_with_dot());
}

void crate_dir(const fs::path& directory) { write_file(directory / "Cargo.toml", "[package]\n"); }

// The directories cargo takes for a member pattern of the workspace at `root`, relative to it and
// sorted, or the refusal.
std::vector<std::string> expand(const fs::path& root, const std::string& pattern, std::size_t entries = kMaxMemberEntries) {
  CargoPathJudge judge({root, "the analysed tree"});
  std::vector<std::string> found;
  for (const auto& directory : member_directories(root / "Cargo.toml", pattern, judge, entries)) {
    found.push_back(directory.lexically_relative(root).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// What cargo 1.95 itself loads for each pattern on these trees (checked with `cargo metadata`).
TEST(MemberDirectories, AreTheDirectoriesCargoLoads) {
  struct Case {
    const char* name;
    const char* pattern;
    std::function<void(const fs::path& root)> plant;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"caret in a class", "crates/[^a]",
       [](const fs::path& root) {
         for (const char* name : {"a", "^", "b"}) crate_dir(root / "crates" / name);
       },
       {"crates/^", "crates/a"}},
      {"backslash", "crates/x\\*",
       [](const fs::path& root) {
         crate_dir(root / "crates/x\\y");
         crate_dir(root / "crates/xz");
       },
       {"crates/x\\y"}},
      {"one character of two bytes", "crates/?",
       [](const fs::path& root) {
         crate_dir(root / "crates/é");
         crate_dir(root / "crates/ab");
       },
       {"crates/é"}},
      {"hidden directories, and files left out", "crates/*",
       [](const fs::path& root) {
         crate_dir(root / "crates/.h");
         crate_dir(root / "crates/a");
         write_file(root / "crates/f", "");
       },
       {"crates/.h", "crates/a"}},
      {"a leading dot takes . and ..", "crates/.*", [](const fs::path& root) { crate_dir(root / "crates/.h"); },
       {".", "crates", "crates/.h"}},
      {"nothing matched: the entry as written", "crates/[ab]",
       [](const fs::path& root) { crate_dir(root / "crates/[ab]"); }, {"crates/[ab]"}},
      {"only files matched, directories asked for: the entry as written", "crates/*/",
       [](const fs::path& root) { write_file(root / "crates/f", ""); }, {"crates/*"}},
      {"only files matched", "crates/*", [](const fs::path& root) { write_file(root / "crates/f", ""); }, {}},
      {"a pattern the glob crate refuses", "crates/[a", [](const fs::path& root) { crate_dir(root / "crates/[a"); }, {}},
      {"`**` takes every depth below, not the directory itself", "crates/**/**",
       [](const fs::path& root) { crate_dir(root / "crates/a/b"); }, {"crates/a", "crates/a/b"}},
      {".. after a link is the link's parent", "l/../x*",
       [](const fs::path& root) {
         fs::create_directories(root / "sub/deeper");
         fs::create_directories(root / "sub/xa");
         fs::create_directories(root / "xb");
         fs::create_directory_symlink("sub/deeper", root / "l");
       },
       {"xa"}},
      {"a link that stays inside", "vendored/*",
       [](const fs::path& root) {
         crate_dir(root / "third_party/a");
         fs::create_directory_symlink("third_party", root / "vendored");
       },
       {"vendored/a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    write_file(scratch / "Cargo.toml", "[workspace]\n");
    c.plant(scratch.path());
    EXPECT_EQ(expand(scratch.path(), c.pattern), c.expected);
  }
}

TEST(MemberDirectories, RefusePatternsThatCargoWouldWalkTooFarOrTooLong) {
  struct Case {
    const char* name;
    const char* pattern;
    std::function<void(const fs::path& root, const fs::path& outside)> plant;
    const char* refusal;
  };
  const std::vector<Case> cases{
      {"two `**`", "**/d/**", [](const fs::path&, const fs::path&) {}, "holds more than one `**`"},
      {"listing through a link that leads out", "l/../[!l]*",
       [](const fs::path& root, const fs::path& outside) {
         fs::create_directories(outside / "sub");
         fs::create_directories(outside / "secret-name");
         fs::create_directory_symlink(outside / "sub", root / "l");
       },
       "lists {root}/l/.., where a link inside the workspace's directory {root} leads out of it"},
      {"`**` into a link that leads out", "crates/**",
       [](const fs::path& root, const fs::path& outside) {
         fs::create_directories(outside / "secret-name");
         fs::create_directories(root / "crates");
         fs::create_directory_symlink(outside, root / "crates/out");
       },
       "lists {root}/crates/out, where a link"},
      {"too many entries", "**",
       [](const fs::path& root, const fs::path&) {
         for (int i = 0; i < 200; ++i) fs::create_directories(root / "d" / std::to_string(i));
       },
       "the member patterns look at more than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path root = scratch / "root";
    write_file(root / "Cargo.toml", "[workspace]\n");
    c.plant(root, scratch / "outside");
    try {
      expand(root, c.pattern, 100);
      ADD_FAILURE() << "not refused";
    } catch (const plugin_api::Error& error) {
      std::string refusal = c.refusal;
      for (std::size_t at; (at = refusal.find("{root}")) != std::string::npos;) refusal.replace(at, 6, root.string());
      EXPECT_THAT(error.what(), HasSubstr(refusal));
      EXPECT_THAT(error.what(), HasSubstr("the workspace member pattern \"" + std::string(c.pattern) + "\" of " +
                                          (root / "Cargo.toml").string()));
      EXPECT_THAT(error.what(), Not(HasSubstr("secret-name")));
    }
  }
}

}  // namespace
}  // namespace quorvix::plugin_rust
