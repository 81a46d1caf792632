#include "quorvix/plugin_api/source_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_api {
namespace {

namespace fs = std::filesystem;

bool is_kept(const fs::directory_entry& entry) {
  return entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() == ".py";
}

// The order a plain depth-first walk gives: each entry in the listing's order, a directory's
// contents right after it.
std::vector<fs::path> walked_in_a_row(const fs::path& root) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (is_kept(entry)) files.push_back(entry.path());
  }
  return files;
}

// A tree wide and deep enough to be walked in many parts: directories three levels down, files
// beside them at every level, one directory with a long run of files, and files left out.
TEST(WalkFiles, ATreeWalkedInPartsKeepsTheOrderOfAWalkInARow) {
  test_support::ScratchDir tree;
  for (int a = 0; a < 6; ++a) {
    const std::string top = "d" + std::to_string(a);
    test_support::write_file(tree / (top + ".py"), "");
    for (int b = 0; b < 6; ++b) {
      const std::string middle = top + "/e" + std::to_string(b);
      test_support::write_file(tree / (middle + "/m.py"), "");
      test_support::write_file(tree / (middle + "/notes.txt"), "");
      for (int c = 0; c < 4; ++c) test_support::write_file(tree / (middle + "/f" + std::to_string(c) + "/n.py"), "");
    }
  }
  for (int i = 0; i < 600; ++i) test_support::write_file(tree / ("flat/m" + std::to_string(i) + ".py"), "");
  fs::create_directory_symlink(tree.path() / "d0", tree.path() / "d1/link");

  const std::vector<fs::path> expected = walked_in_a_row(tree.path());
  ASSERT_EQ(expected.size(), 6u + 36u + 144u + 600u);
  const auto anywhere = [](const fs::path&) { return true; };
  EXPECT_EQ(walk_files(tree.path(), is_kept, anywhere), expected);
  EXPECT_EQ(walk_files(tree / "flat", is_kept, anywhere), walked_in_a_row(tree / "flat"));
}

}  // namespace
}  // namespace quorvix::plugin_api
