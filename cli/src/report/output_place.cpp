#include "report/output_place.hpp"

#include <cerrno>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "report/link_text.hpp"

namespace quorvix::cli {

namespace {

namespace fs = std::filesystem;

class Follow {
 public:
  explicit Follow(const fs::path& tree) : tree_(tree) {}

  // Where `path` leads from the directory `current`, which has no links left in it.
  fs::path from(fs::path current, const fs::path& path) {
    if (path.is_absolute()) current = "/";
    for (const fs::path& part : path.relative_path()) {
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        current = current.parent_path();
        continue;
      }
      fs::path next = current / part;
      std::optional<std::string> target = link_text(next);
      if (!target) {
        current = std::move(next);
        continue;
      }
      if (++links_ > kMostLinks) throw plugin_api::os_error(ELOOP);
      fs::path leads_to = from(current, *target);
      // Shown as the tree holds it: where it leads in the end may pass through links of the
      // machine, which are nobody's to read in a build log.
      if (plugin_api::lies_under(current, tree_) && !plugin_api::lies_under(leads_to, tree_)) {
        throw plugin_api::Error(fmt::format("the link {} in the analysed tree {} leads out of it, to {}",
                                            plugin_api::text::path_text(next), plugin_api::text::path_text(tree_),
                                            plugin_api::text::to_valid_utf8(*target)));
      }
      current = std::move(leads_to);
    }
    return current;
  }

 private:
  const fs::path& tree_;
  int links_ = 0;
};

}  // namespace

fs::path follow_output_path(const fs::path& path, const fs::path& tree) {
  std::error_code error;
  fs::path working = fs::current_path(error);
  if (error) throw plugin_api::os_error(error.value()).context("finding the working directory");
  return Follow(tree).from(std::move(working), path);
}

}  // namespace quorvix::cli
