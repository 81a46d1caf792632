#include "quorvix/plugin_api/checkout.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_api {
namespace {

namespace fs = std::filesystem;

TEST(CheckoutOf, IsTheNearestRepositoryAboveASubmoduleElseTheTree) {
  test_support::ScratchDir scratch;
  const fs::path repo = scratch / "repo";
  fs::create_directories(repo / ".git");
  fs::create_directories(repo / "crates/m/src");
  test_support::write_file(repo / "vendor/sub/.git", "gitdir: ../../.git/modules/sub\n");
  fs::create_directories(repo / "vendor/sub/src");
  fs::create_directories(scratch / "loose/tree");
  fs::create_directories(scratch / "linked/tree");
  fs::create_directory_symlink(repo / ".git", scratch / "linked/.git");

  EXPECT_EQ(checkout_of(repo / "crates/m/src"), repo);
  EXPECT_EQ(checkout_of(repo), repo);
  EXPECT_EQ(checkout_of(repo / "vendor/sub/src"), repo);
  test_support::write_file(scratch / "worktree/.git", "gitdir: /elsewhere/.git/worktrees/w\n");
  fs::create_directories(scratch / "worktree/src");
  EXPECT_EQ(checkout_of(scratch / "worktree/src"), scratch / "worktree");
  EXPECT_EQ(checkout_of(scratch / "loose/tree"), scratch / "loose/tree");
  // A link named .git is neither a repository nor a worktree's pointer.
  EXPECT_EQ(checkout_of(scratch / "linked/tree"), scratch / "linked/tree");
}

}  // namespace
}  // namespace quorvix::plugin_api
