#include "checkouts/own_directories.hpp"

#include <algorithm>
#include <cstdlib>

#include "quorvix/plugin_api/checkout.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;

namespace {

fs::path without_trailing_separator(fs::path path) {
  return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

// The real paths of the roots of the run input's checkout, as set_run_input found them.
std::vector<fs::path>& input_checkout_roots() {
  static std::vector<fs::path> roots;
  return roots;
}

bool is_input_checkout_root(const fs::path& real) {
  const std::vector<fs::path>& roots = input_checkout_roots();
  return std::find(roots.begin(), roots.end(), real) != roots.end();
}

}  // namespace

void set_run_input(const fs::path& input) {
  std::vector<fs::path> roots;
  std::error_code error;
  // As given, a link of the checkout (a member that leads to another project) still lies in it.
  const fs::path given = without_trailing_separator(fs::absolute(input, error).lexically_normal());
  const fs::path real = fs::canonical(input, error);
  for (const fs::path& place : {given, real}) {
    if (place.empty()) continue;
    if (auto checkout = plugin_api::repository_checkout_of(place)) {
      if (fs::path root = fs::canonical(*checkout, error); !error) roots.push_back(std::move(root));
    }
  }
  input_checkout_roots() = std::move(roots);
}

std::vector<fs::path> own_directories() {
  std::vector<fs::path> own;
  if (!is_input_checkout_root("/")) own.emplace_back("/");
  const char* home = std::getenv("HOME");
  if (home == nullptr || !fs::path(home).is_absolute()) return own;
  std::error_code error;
  const fs::path real = fs::canonical(home, error);
  if (error || !fs::is_directory(real, error) || is_input_checkout_root(real)) return own;
  own.push_back(without_trailing_separator(fs::path(home).lexically_normal()));
  own.push_back(real);
  return own;
}

bool is_own_directory(const fs::path& directory) {
  const std::vector<fs::path> own = own_directories();
  return std::find(own.begin(), own.end(), without_trailing_separator(directory.lexically_normal())) != own.end();
}

std::optional<fs::path> pull_request_checkout_of(const fs::path& place) {
  return plugin_api::repository_checkout_of(place, own_directories());
}

}  // namespace quorvix::cli
