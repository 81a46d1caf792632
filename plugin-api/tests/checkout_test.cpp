#include "quorvix/plugin_api/checkout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_api {
namespace {

namespace fs = std::filesystem;

// What git needs to take a directory as a repository; `common` for a worktree's.
void make_git_directory(const fs::path& path, const std::string& common = "") {
  fs::create_directories(path);
  test_support::write_file(path / "HEAD", "ref: refs/heads/main\n");
  if (!common.empty()) {
    test_support::write_file(path / "commondir", common + "\n");
    return;
  }
  fs::create_directories(path / "objects");
  fs::create_directories(path / "refs");
}

TEST(CheckoutOf, IsTheNearestRepositoryThatOwnsTheTreeElseTheTree) {
  test_support::ScratchDir scratch;
  const fs::path repo = scratch / "repo";
  make_git_directory(repo / ".git");
  make_git_directory(repo / ".git/modules/sub");
  make_git_directory(repo / ".git/worktrees/wt", "../..");
  fs::create_directories(repo / "crates/m/src");
  test_support::write_file(repo / "vendor/sub/.git", "gitdir: ../../.git/modules/sub\n");
  fs::create_directories(repo / "vendor/sub/src");
  test_support::write_file(repo / "wt/.git", "gitdir: " + (repo / ".git/worktrees/wt").string() + "\n");
  // A worktree of another repository that happens to lie in this one is a checkout of its own.
  make_git_directory(scratch / "elsewhere/.git");
  make_git_directory(scratch / "elsewhere/.git/worktrees/w", "../..");
  test_support::write_file(repo / "other-wt/.git", "gitdir: " + (scratch / "elsewhere/.git/worktrees/w").string() + "\n");
  fs::create_directories(repo / "other-wt/src");
  // A submodule of a worktree that lies outside its repository belongs to the worktree.
  make_git_directory(repo / ".git/worktrees/outer", "../..");
  make_git_directory(repo / ".git/worktrees/outer/modules/lib");
  test_support::write_file(scratch / "outer/.git", "gitdir: " + (repo / ".git/worktrees/outer").string() + "\n");
  test_support::write_file(scratch / "outer/lib/.git", "gitdir: ../../repo/.git/worktrees/outer/modules/lib\n");
  // A `.git` that git would not take as a repository marks nothing, whatever its shape.
  test_support::write_file(repo / "odd/.git", "not a pointer\n");
  test_support::write_file(repo / "missing/.git", "gitdir: " + (scratch / "nowhere").string() + "\n");
  test_support::write_file(repo / "plain/.git", "gitdir: " + scratch.path().string() + "\n");
  fs::create_directories(repo / "empty/.git");
  fs::create_directories(repo / "rooted");
  fs::create_directory_symlink("/", repo / "rooted/.git");
  fs::create_directories(repo / "headless/.git/objects");
  fs::create_directories(repo / "headless/.git/refs");
  fs::create_directories(scratch / "loose/tree");
  fs::create_directories(scratch / "linked/tree");
  fs::create_directory_symlink(repo / ".git", scratch / "linked/.git");

  EXPECT_EQ(checkout_of(repo / "crates/m/src"), repo);
  EXPECT_EQ(checkout_of(repo), repo);
  EXPECT_EQ(checkout_of(repo / "vendor/sub/src"), repo);
  EXPECT_EQ(checkout_of(repo / "wt"), repo);
  EXPECT_EQ(checkout_of(repo / "other-wt/src"), repo / "other-wt");
  EXPECT_EQ(checkout_of(scratch / "outer/lib"), scratch / "outer");
  for (const char* shape : {"odd", "missing", "plain", "empty", "rooted", "headless"}) {
    EXPECT_EQ(checkout_of(repo / shape), repo) << shape;
  }
  EXPECT_EQ(checkout_of(scratch / "loose/tree"), scratch / "loose/tree");
  EXPECT_EQ(checkout_of(scratch / "linked/tree"), scratch / "linked");
}

// A home kept in git for its dotfiles is no checkout; a repository of its own below it, or a
// submodule of the home's, still is.
TEST(RepositoryCheckoutOf, PassesOverTheDirectoriesGiven) {
  test_support::ScratchDir scratch;
  const fs::path home = scratch / "home";
  make_git_directory(home / ".git");
  make_git_directory(home / ".git/modules/sub");
  make_git_directory(home / "src/repo/.git");
  fs::create_directories(home / "src/loose");
  test_support::write_file(home / "sub/.git", "gitdir: ../.git/modules/sub\n");
  const std::vector<fs::path> own{home};

  EXPECT_EQ(repository_checkout_of(home / "src/loose", own), std::nullopt);
  EXPECT_EQ(repository_checkout_of(home, own), std::nullopt);
  EXPECT_EQ(repository_checkout_of(home / "src/repo", own), home / "src/repo");
  EXPECT_EQ(repository_checkout_of(home / "sub", own), home / "sub");
  EXPECT_EQ(repository_checkout_of(home / "sub"), home);
}

}  // namespace
}  // namespace quorvix::plugin_api
