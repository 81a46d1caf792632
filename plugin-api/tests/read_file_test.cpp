#include "quorvix/plugin_api/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quorvix/test_support/scratch.hpp"

namespace quorvix::plugin_api {
namespace {

namespace fs = std::filesystem;

class ReadFile : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& content) {
    return test_support::write_file(dir_ / name, content);
  }

  // The message read_file_bytes fails with; a test failure when it succeeds.
  std::string failure(const fs::path& path, std::optional<std::uint64_t> max_bytes = std::nullopt) {
    try {
      read_file_bytes(path, max_bytes);
    } catch (const Error& error) {
      EXPECT_FALSE(read_file_if_regular(path, max_bytes)) << path;
      return error.what();
    }
    ADD_FAILURE() << path << " was read";
    return {};
  }

  test_support::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

// A FIFO without a writer would block a plain open for ever; /dev/zero never ends.
TEST_F(ReadFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  const fs::path fifo = dir_ / "fifo.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero_link = dir_ / "zero.json";
  fs::create_symlink("/dev/zero", zero_link);
  for (const fs::path& path : {fifo, zero_link}) EXPECT_EQ(failure(path), "not a regular file") << path;
  EXPECT_EQ(read_file_bytes("/dev/null"), "");
  EXPECT_EQ(failure(dir_), "Is a directory (os error 21)");
  EXPECT_EQ(failure(dir_ / "missing"), "No such file or directory (os error 2)");
}

TEST_F(ReadFile, CapsTheSize) {
  const fs::path ten = write("ten", "0123456789");
  EXPECT_EQ(read_file_bytes(ten, 10), "0123456789");
  EXPECT_EQ(read_file_if_regular(ten, 10), "0123456789");
  EXPECT_EQ(failure(ten, 9), "file is larger than the 9 bytes limit");

  // Refused from its size alone: the sparse file is never read.
  const fs::path big = dir_ / "big.toml";
  std::ofstream(big).close();
  fs::resize_file(big, kConfigFileLimit + 1);
  EXPECT_EQ(failure(big, kConfigFileLimit), "file is larger than the 16 MiB limit");
  fs::resize_file(big, kSnapshotFileLimit + 1);
  EXPECT_EQ(failure(big, kSnapshotFileLimit), "file is larger than the 1 GiB limit");

  // A regular file that reports no size is still stopped at the limit.
  EXPECT_EQ(failure("/proc/self/maps", 16), "file is larger than the 16 bytes limit");
}

TEST_F(ReadFile, Utf8TextIsChecked) {
  EXPECT_EQ(read_utf8_file(write("ok", "caf\xc3\xa9")), "caf\xc3\xa9");
  EXPECT_THROW(read_utf8_file(write("bad", "caf\xe9")), Error);
}

// Links are followed, and what counts is where they end: a sibling whose name merely starts with
// the directory's name is outside it.
TEST_F(ReadFile, ResolvesOnlyInsideTheDirectory) {
  const fs::path tree = dir_ / "tree";
  const fs::path kept = write("tree/sub/kept.toml", "");
  write("tree2/secret", "");
  fs::create_symlink("sub/kept.toml", tree / "inner.toml");
  fs::create_symlink("/proc/self/environ", tree / "environ.toml");
  fs::create_symlink("../tree2/secret", tree / "sibling.toml");
  EXPECT_EQ(resolve_inside(tree / "sub/../inner.toml", tree), kept);
  EXPECT_EQ(resolve_inside(kept, "/"), kept);
  for (const char* name : {"environ.toml", "sibling.toml", "sub/../../tree2/secret", "missing.toml"}) {
    EXPECT_EQ(resolve_inside(tree / name, tree), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace quorvix::plugin_api
