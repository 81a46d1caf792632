#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/test_support/scratch.hpp"
#include "workspace_files.hpp"

namespace quorvix::plugin_rust {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using quorvix::test_support::ScratchDir;
using quorvix::test_support::write_file;

std::string package(const std::string& name, const std::string& tail = "") {
  return "[package]\nname = \"" + name + "\"\nversion = \"0.1.0\"\nedition = \"2021\"\n" + tail;
}

TEST(WorkspaceFiles, CollectsTheStringsOfOutsideAndLinkedFilesThatNoPlainFileInsideHolds) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string tree;
    std::vector<std::string> outside_strings;
    std::vector<std::pair<std::string, std::string>> links = {};  // each link and where it points
  };
  // The dependency of t is the member x, through a link.
  const std::vector<std::pair<std::string, std::string>> member_behind_link{
      {"co/.git/HEAD", "ref: refs/heads/main\n"}, {"co/.git/objects/.keep", ""}, {"co/.git/refs/.keep", ""},
      {"co/Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\n"},
      {"co/crates/t/Cargo.toml", package("t", "[dependencies]\nx = { path = \"l\" }\n")},
      {"co/crates/x/Cargo.toml", package("x", "[package.metadata]\nsecret = \"member-value\"\n")}};
  const std::vector<Case> cases{
      {"a path dependency in another checkout",
       {{"co/.git/HEAD", "ref: refs/heads/main\n"}, {"co/.git/objects/.keep", ""}, {"co/.git/refs/.keep", ""},
        {"co/t/Cargo.toml",
         package("t", "[dependencies]\nshared = { path = \"../../other/shared\" }\n[package.metadata]\nnote = \"ours\"\n")},
        {"other/shared/Cargo.toml",
         package("shared", "[package.metadata]\ntoken = \"glpat-secret\"\nabc = \"xyz\"\n[package.metadata.deep]\n"
                           "list = [{ inner = \"deep-value\" }]\n")}},
       "co/t",
       // The dependency's name and the keys the tree writes too are its own; `abc` and `xyz` are too short.
       {"deep", "deep-value", "glpat-secret", "inner", "list", "token"}},
      // Without a .git, the workspace that holds the tree is the user's project; beyond it, another's.
      {"a workspace root and its lock file above a tree without a .git, and a crate beyond it",
       {{"ws/Cargo.toml", "[workspace]\nmembers = [\"t\"]\n"},
        {"ws/Cargo.lock", "version = 4\n\n[[package]]\nname = \"lock-only-name\"\nversion = \"0.1.0\"\n"},
        {"ws/t/Cargo.toml", package("t", "[dependencies]\nx = { path = \"../../other/x\" }\n")},
        {"other/x/Cargo.toml", package("x", "[package.metadata]\nnote = \"beyond-value\"\n")}},
       "ws/t",
       {"beyond-value", "note"}},
      {"the words of cargo's formats, as keys or values",
       {{"co/.git/HEAD", "ref: refs/heads/main\n"}, {"co/.git/objects/.keep", ""}, {"co/.git/refs/.keep", ""},
        {"co/t/Cargo.toml", package("t", "[dependencies]\nshared = { path = \"../../other/shared\" }\n")},
        {"other/Cargo.toml", "[workspace]\nmembers = [\"shared\"]\ndefault-members = [\"shared\"]\n"
                             "[workspace.dependencies]\nlog = { version = \"0.4\", default-features = false }\n"},
        {"other/shared/Cargo.toml",
         package("shared", "license-file = \"license\"\n"
                           "[dependencies]\nkey = { registry-index = \"sparse+https://deploy:tok@example.com/index/\", "
                           "features = [\"features\"], optional = true }\n"
                           "[dev-dependencies]\nseen = { workspace = true }\n"
                           "[features]\ndefault = [\"secret-feature\"]\n")}},
       "co/t",
       // Values that are such words stay readable too (`license`, `features`); a URL's host and path
       // count on their own too.
       {"example.com/index/", "secret-feature", "seen", "sparse+https://deploy:tok@example.com/index/"}},
      {"a string that outside files hold more than once, or in one file twice",
       {{"co/.git/HEAD", "ref: refs/heads/main\n"}, {"co/.git/objects/.keep", ""}, {"co/.git/refs/.keep", ""},
        {"co/t/Cargo.toml",
         package("t", "[dependencies]\none = { path = \"../../other/one\" }\ntwo = { path = \"../../other/two\" }\n")},
        {"other/one/Cargo.toml", package("one", "[package.metadata]\nfirst = \"twice-value\"\nsecond = \"twice-value\"\n")},
        {"other/two/Cargo.toml", package("two", "[package.metadata]\nfirst = \"twice-value\"\n")}},
       "co/t",
       {"first", "second", "twice-value"}},
      {"files inside the checkout only",
       {{"co/.git", "gitdir: elsewhere\n"},
        {"co/Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\n"},
        {"co/crates/t/Cargo.toml", package("t", "[dependencies]\nu = { path = \"../u\" }\n")},
        {"co/crates/u/Cargo.toml", package("u", "[package.metadata]\nsecret = \"inside-value\"\n")}},
       "co/crates/t",
       {}},
      // Files an earlier step of the CI wrote into the checkout, which links of the tree lead to.
      {"a manifest and a lock file reached through links inside the checkout",
       {{"co/.git/HEAD", "ref: refs/heads/main\n"}, {"co/.git/objects/.keep", ""}, {"co/.git/refs/.keep", ""},
        {"co/Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\n"},
        {"co/crates/t/Cargo.toml",
         package("t", "[dependencies]\nlinked = { path = \"d\" }\n[package.metadata]\nnote = \"plain-value\"\n")},
        {"co/.env", package("linked", "[package.metadata]\ntoken = \"ci-secret\"\nnote = \"plain-value\"\n")},
        {"co/ci/lock", "version = 4\n\n[[package]]\nname = \"lock-secret\"\nversion = \"0.1.0\"\n"}},
       "co/crates/t",
       // What the plain files hold too stays: the dependency's name, `note`, `plain-value`.
       {"ci-secret", "lock-secret", "token"},
       {{"co/crates/t/d/Cargo.toml", "../../../.env"}, {"co/Cargo.lock", "ci/lock"}}},
      // A file reached through a link is hidden whole, whichever path reaches it first: a plain path
      // to the same file does not make its strings the tree's own.
      {"a member reached through a directory link, then plainly",
       member_behind_link,
       "co/crates/t",
       {"member-value", "secret"},
       {{"co/crates/t/l", "../x"}}},
      {"a member reached plainly, then through a directory link",
       member_behind_link,
       "co",
       {"member-value", "secret"},
       {{"co/crates/t/l", "../x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    for (const auto& [path, text] : c.files) write_file(root / path, text);
    for (const auto& [link, target] : c.links) {
      fs::create_directories((root / link).parent_path());
      fs::create_symlink(target, root / link);
    }
    const WorkspaceFiles found = check_workspace_files(root / c.tree / "Cargo.toml", root / c.tree);
    EXPECT_THAT(found.outside_strings, ElementsAreArray(c.outside_strings));
  }
}

// A manifest of a little over 15 MiB, cheap to parse: one long comment.
std::string large_manifest(const std::string& name) {
  return package(name, "# " + std::string(15 << 20, 'x') + "\n");
}

// cargo parses a file once for each path it reads it by, so each path counts.
TEST(WorkspaceFiles, BoundsTheBytesOfEveryPathCargoReads) {
  struct Case {
    const char* name;
    int paths;
    bool linked;  // d2 and on are links to d1, else manifests of their own
    bool refused;
  } cases[] = {
      {"four paths to one large manifest", 4, true, false},
      {"five paths to one large manifest", 5, true, true},
      {"five large manifests", 5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    std::string dependencies = "[dependencies]\n";
    for (int number = 1; number <= c.paths; ++number) {
      const std::string name = "d" + std::to_string(number);
      dependencies += name + " = { path = \"" + name + "\" }\n";
      if (c.linked && number > 1) {
        fs::create_directory_symlink("d1", root / name);
      } else {
        write_file(root / name / "Cargo.toml", large_manifest(name));
      }
    }
    write_file(root / "Cargo.toml", package("t", dependencies));
    if (!c.refused) {
      EXPECT_NO_THROW(check_workspace_files(root / "Cargo.toml", root));
      continue;
    }
    try {
      check_workspace_files(root / "Cargo.toml", root);
      ADD_FAILURE() << "more than 64 MiB were read";
    } catch (const plugin_api::Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("the manifests and lock file it would read come to more than 64 MiB with " +
                                          (root / "d5/Cargo.toml").string()));
    }
  }
}

// A small file of millions of tiny values would make a parser's tree of gigabytes.
TEST(WorkspaceFiles, AManifestOfTooManyValuesIsRefusedBeforeItIsParsed) {
  ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  std::string values = "[package.metadata]\na = [";
  for (int number = 0; number < 600'000; ++number) values += "{},";
  write_file(root / "Cargo.toml", package("t", values + "]\n"));
  try {
    check_workspace_files(root / "Cargo.toml", root);
    ADD_FAILURE() << "a manifest of 600000 tables was read";
  } catch (const plugin_api::Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("Cargo.toml holds more than 1000000 keys, values and tables"));
  }
}

}  // namespace
}  // namespace quorvix::plugin_rust
