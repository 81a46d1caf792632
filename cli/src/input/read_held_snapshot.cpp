/*
 * Reads a snapshot or baseline file, first checking that the path, followed from the working
 * directory, passes through no link out of a held directory or checkout. A baseline is the same
 * read, with the current directory as the starting point.
 */
#include "input/read_held_snapshot.hpp"

#include "checkouts/link_walk.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;

graph::Snapshot read_held_snapshot(std::string_view what, const fs::path& path, const fs::path& working,
                                   const std::vector<HeldDirectory>& held) {
  std::error_code error;
  // The link check runs only when the path exists, and an error from exists counts as missing. A
  // missing path goes straight to read_snapshot, whose error names the cause.
  if (fs::exists(path, error)) refuse_links_out_of_checkouts(what, path, "file", working, held);
  return read_snapshot(path);
}

graph::Snapshot read_baseline(const fs::path& path, const std::vector<HeldDirectory>& held) {
  std::error_code error;
  const fs::path working = fs::current_path(error);
  if (error) throw plugin_api::os_error(error.value());
  return read_held_snapshot("baseline", path, working, held);
}

}  // namespace quorvix::cli
