#include <filesystem>

#include "checkouts/link_walk.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::cli {

graph::Snapshot read_baseline(const std::filesystem::path& path, const std::vector<HeldDirectory>& held) {
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  if (error) throw plugin_api::os_error(error.value());
  // A job restores its baseline from a cache under a fixed name; on a miss, a link the pull
  // request committed under that name would be read instead.
  refuse_links_out_of_checkouts("baseline", path, "file", working, held);
  return read_snapshot(path);
}

}  // namespace quorvix::cli
