#include "quorvix/plugin_api/checkout.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_api {
namespace {

namespace fs = std::filesystem;

TEST(CheckoutOf, IsTheNearestRepositoryThatOwnsTheTreeElseTheTree) {
  test_support::ScratchDir scratch;
  const fs::path repo = scratch / "repo";
  fs::create_directories(repo / ".git/modules/sub");
  fs::create_directories(repo / "crates/m/src");
  test_support::write_file(repo / "vendor/sub/.git", "gitdir: ../../.git/modules/sub\n");
  fs::create_directories(repo / "vendor/sub/src");
  test_support::write_file(repo / "wt/.git", "gitdir: " + (repo / ".git/worktrees/wt").string() + "\n");
  // A worktree of another repository that happens to lie in this one is a checkout of its own.
  test_support::write_file(repo / "other-wt/.git", "gitdir: /elsewhere/.git/worktrees/w\n");
  fs::create_directories(repo / "other-wt/src");
  // A submodule of a worktree that lies outside its repository belongs to the worktree.
  fs::create_directories(repo / ".git/worktrees/outer/modules/lib");
  test_support::write_file(scratch / "outer/.git", "gitdir: " + (repo / ".git/worktrees/outer").string() + "\n");
  test_support::write_file(scratch / "outer/lib/.git", "gitdir: ../../repo/.git/worktrees/outer/modules/lib\n");
  // A `.git` file that names no git directory marks nothing.
  test_support::write_file(repo / "odd/.git", "not a pointer\n");
  fs::create_directories(scratch / "loose/tree");
  fs::create_directories(scratch / "linked/tree");
  fs::create_directory_symlink(repo / ".git", scratch / "linked/.git");

  EXPECT_EQ(checkout_of(repo / "crates/m/src"), repo);
  EXPECT_EQ(checkout_of(repo), repo);
  EXPECT_EQ(checkout_of(repo / "vendor/sub/src"), repo);
  EXPECT_EQ(checkout_of(repo / "wt"), repo);
  EXPECT_EQ(checkout_of(repo / "other-wt/src"), repo / "other-wt");
  EXPECT_EQ(checkout_of(scratch / "outer/lib"), scratch / "outer");
  EXPECT_EQ(checkout_of(repo / "odd"), repo);
  EXPECT_EQ(checkout_of(scratch / "loose/tree"), scratch / "loose/tree");
  EXPECT_EQ(checkout_of(scratch / "linked/tree"), scratch / "linked");
}

}  // namespace
}  // namespace quorvix::plugin_api
