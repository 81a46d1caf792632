#include "checkouts/tracked_paths.hpp"

#include <gtest/gtest.h>

using quorvix::cli::TrackedPaths;

// An index with a file, a link, a submodule and a file deep in a directory.
TEST(TrackedPaths, EntriesTheirContentsAndTheDirectoriesThatHoldThem) {
  const TrackedPaths tracked({"reports", ".bashrc", "vendor/lib", "services/api/src/a.js"});
  struct Case {
    const char* path;
    bool tracks;
    bool holds;
  };
  const Case cases[] = {
      {"", false, true},                      // the root
      {".", false, true},
      {".bashrc", true, true},
      {"reports", true, true},
      {"reports/x.json", true, true},         // past a tracked link
      {"vendor/lib/out", true, true},         // in a submodule
      {"services", false, true},              // a directory the checkout made
      {"services/api/", false, true},
      {"services/api/src/a.js", true, true},
      {"services/web", false, false},         // beside tracked entries
      {"services/api/src/b.js", false, false},
      {"report", false, false},               // a prefix of a name is not its directory
      {"vendor/li", false, false},
      {"Downloads/pr", false, false},
      {"..", false, false},
      {"../home/.bashrc", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tracked.tracks(c.path), c.tracks);
    EXPECT_EQ(tracked.holds(c.path), c.holds);
  }
  // Where git cannot say, all of it is held.
  EXPECT_TRUE(TrackedPaths::unreadable().tracks("Downloads/pr/x"));
  EXPECT_TRUE(TrackedPaths::unreadable().holds("Downloads/pr"));
}
