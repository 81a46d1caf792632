#include <algorithm>

#include <fmt/format.h>

#include "quorvix/cli/held_directory.hpp"
#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;
using plugin_api::text::path_text;

namespace {

void hold(std::vector<HeldDirectory>& held, const fs::path& root, std::string name) {
  if (!held_at(held, root)) held.push_back({root, std::move(name)});
}

}  // namespace

std::vector<HeldDirectory> held_directories(const std::optional<fs::path>& tree, const fs::path& working) {
  std::vector<HeldDirectory> held;
  if (tree) {
    const std::optional<fs::path> tree_checkout = plugin_api::repository_checkout_of(*tree);
    if (tree_checkout && *tree_checkout != *tree) {
      hold(held, *tree_checkout, fmt::format("the checkout {} of the analysed tree", path_text(*tree_checkout)));
    }
    // Also inside a larger checkout: the tree may be a pull request's files unpacked into a
    // trusted one, whose links must not take a path out of it.
    hold(held, *tree, fmt::format("the analysed tree {}", path_text(*tree)));
  }
  const std::optional<fs::path> working_checkout = plugin_api::repository_checkout_of(working);
  if (working_checkout) {
    hold(held, *working_checkout, fmt::format("the checkout {} of the working directory", path_text(*working_checkout)));
  } else if (tree && plugin_api::lies_under(*tree, working)) {
    // A checkout made without git (a CI's download of the pull request) is where its job runs; a
    // `.git` that came with the tree below it changes nothing of that.
    hold(held, working, fmt::format("the working directory {} that holds the analysed tree", path_text(working)));
  }
  return held;
}

void hold_configuration_checkout(std::vector<HeldDirectory>& held, const std::optional<fs::path>& checkout) {
  if (checkout) hold(held, *checkout, fmt::format("the checkout {} of the configuration file", path_text(*checkout)));
}

std::optional<HeldDirectory> held_at(const std::vector<HeldDirectory>& held, const fs::path& root) {
  auto found = std::find_if(held.begin(), held.end(), [&](const HeldDirectory& place) { return place.root == root; });
  if (found == held.end()) return std::nullopt;
  return *found;
}

}  // namespace quorvix::cli
