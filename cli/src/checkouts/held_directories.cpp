#include <algorithm>

#include <fmt/format.h>

#include "checkouts/own_directories.hpp"
#include "checkouts/tracked_paths.hpp"
#include "quorvix/cli/held_directory.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;
using plugin_api::text::path_text;

namespace {

void hold(std::vector<HeldDirectory>& held, const Checkout& checkout, std::string name) {
  if (!held_at(held, checkout.root)) held.push_back({checkout, std::move(name)});
}

// The working directory's checkout; where it has none, a checkout made without git (a CI's
// download of the pull request) is where its job runs, whatever `.git` came with the input below
// it. So is each download beside another (base/ and pr/), which may not reach into the other.
// `input` is the real path of what the run reads, if it has one; `what` names it.
void hold_working_directory(std::vector<HeldDirectory>& held, const fs::path& working,
                            const std::optional<fs::path>& input, std::string_view what) {
  if (const std::optional<Checkout> checkout = pull_request_checkout_of(working)) {
    hold(held, *checkout, fmt::format("the checkout {} of the working directory", path_text(checkout->root)));
    return;
  }
  if (is_own_directory(working) || !input || !plugin_api::lies_under(*input, working)) return;
  hold(held, {working}, fmt::format("the working directory {} that holds {}", path_text(working), what));
  const fs::path below = input->lexically_relative(working);
  if (below.begin() == below.end() || *below.begin() == ".") return;
  const fs::path download = working / *below.begin();
  if (download != *input) {
    hold(held, {download},
         fmt::format("the directory {} of the working directory that holds {}", path_text(download), what));
  }
}

}  // namespace

std::vector<HeldDirectory> held_directories(const fs::path& tree, const fs::path& working) {
  std::vector<HeldDirectory> held;
  const std::optional<Checkout> tree_checkout = pull_request_checkout_of(tree);
  if (tree_checkout && tree_checkout->root != tree) {
    hold(held, *tree_checkout, fmt::format("the checkout {} of the analysed tree", path_text(tree_checkout->root)));
  }
  // Also inside a larger checkout, and wherever it lies: the tree may be a pull request's files
  // unpacked into a trusted one, whose links must not take a path out of it.
  hold(held, {tree}, fmt::format("the analysed tree {}", path_text(tree)));
  hold_working_directory(held, working, tree, "the analysed tree");
  return held;
}

std::vector<HeldDirectory> held_directories_for_snapshot(const std::optional<fs::path>& snapshot,
                                                         const fs::path& working) {
  std::vector<HeldDirectory> held;
  // An earlier step may have written the snapshot into the download it then runs in.
  hold_working_directory(held, working, snapshot, "the snapshot");
  return held;
}

void hold_configuration_checkout(std::vector<HeldDirectory>& held, const std::optional<Checkout>& checkout) {
  if (checkout && (checkout->tracked || !is_own_directory(checkout->root))) {
    hold(held, *checkout, fmt::format("the checkout {} of the configuration file", path_text(checkout->root)));
  }
}

std::optional<HeldDirectory> held_at(const std::vector<HeldDirectory>& held, const fs::path& root) {
  auto found = std::find_if(held.begin(), held.end(), [&](const HeldDirectory& place) { return place.root == root; });
  if (found == held.end()) return std::nullopt;
  return *found;
}

bool holds_entry(const Checkout& checkout, const fs::path& path) {
  return plugin_api::lies_under(path, checkout.root) &&
         (!checkout.tracked || checkout.tracked->tracks(path.lexically_relative(checkout.root)));
}

}  // namespace quorvix::cli
