/*
 * Classifies an input path by the extension of its last component: "json", "htm" or "html" mean a
 * stored snapshot, and anything else is a directory to analyze. Trailing "/" and "/." are removed
 * from the native path text first, so "out/snap.json/" still counts as json.
 */
#include "input/snapshot_input.hpp"

#include <string_view>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

// The last component, ignoring trailing separators and "." components.
std::string_view final_component(std::string_view path) {
  // For example, "a/b.json/./" loses its "/" to become "a/b.json/.", then its "/." to become
  // "a/b.json". A lone "/" is kept because of the size check.
  while (true) {
    if (path.size() > 1 && path.ends_with('/')) {
      path.remove_suffix(1);
    } else if (path.ends_with("/.")) {
      path.remove_suffix(2);
    } else {
      break;
    }
  }
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> input_extension(const std::filesystem::path& path) {
  std::string_view name = final_component(path.native());
  if (name == "." || name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  // A dot at position 0 marks a hidden name such as ".json", which has no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  if (!plugin_api::text::is_valid_utf8(extension)) return std::nullopt;
  for (char& c : extension) {
    // Only ASCII letters are folded, so "JSON" becomes "json".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

bool is_page_extension(const std::optional<std::string>& extension) {
  return extension == "htm" || extension == "html";
}

bool is_snapshot_input(const std::filesystem::path& path) {
  auto extension = input_extension(path);
  return extension == "json" || is_page_extension(extension);
}

}  // namespace quorvix::cli
