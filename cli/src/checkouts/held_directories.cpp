#include <algorithm>

#include <fmt/format.h>

#include "quorvix/cli/held_directory.hpp"
#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;
using plugin_api::text::path_text;

std::vector<HeldDirectory> held_directories(const std::optional<fs::path>& tree, const fs::path& working,
                                            const std::optional<fs::path>& config_checkout) {
  std::vector<HeldDirectory> held;
  auto hold = [&](const fs::path& root, std::string name) {
    if (!held_at(held, root)) held.push_back({root, std::move(name)});
  };
  std::optional<fs::path> tree_checkout;
  if (tree) {
    tree_checkout = plugin_api::repository_checkout_of(*tree);
    if (tree_checkout && *tree_checkout != *tree) {
      hold(*tree_checkout, fmt::format("the checkout {} of the analysed tree", path_text(*tree_checkout)));
    }
    // Also inside a larger checkout: the tree may be a pull request's files unpacked into a
    // trusted one, whose links must not take a path out of it.
    hold(*tree, fmt::format("the analysed tree {}", path_text(*tree)));
  }
  const std::optional<fs::path> working_checkout = plugin_api::repository_checkout_of(working);
  if (working_checkout) {
    hold(*working_checkout, fmt::format("the checkout {} of the working directory", path_text(*working_checkout)));
  } else if (tree && plugin_api::lies_under(*tree, working)) {
    // A checkout made without git (a CI's download of the pull request) is where its job runs; a
    // `.git` that came with the tree below it changes nothing of that.
    hold(working, fmt::format("the working directory {} that holds the analysed tree", path_text(working)));
  }
  if (config_checkout) {
    hold(*config_checkout, fmt::format("the checkout {} of the configuration file", path_text(*config_checkout)));
  }
  return held;
}

std::optional<HeldDirectory> held_at(const std::vector<HeldDirectory>& held, const fs::path& root) {
  auto found = std::find_if(held.begin(), held.end(), [&](const HeldDirectory& place) { return place.root == root; });
  if (found == held.end()) return std::nullopt;
  return *found;
}

}  // namespace quorvix::cli
