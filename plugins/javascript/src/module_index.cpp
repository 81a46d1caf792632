#include "quorvix/plugin_javascript/module_index.hpp"

#include <array>
#include <string_view>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

namespace {

// Each begins with a dot, so none ends another and a name matches at most one
// (a.mts loses ".mts", a.d.ts only ".ts").
constexpr std::array kModuleSuffixes{".ts", ".tsx", ".js", ".jsx", ".mjs", ".cjs", ".mts", ".cts"};

// The components of `path` below `root`, compared component by component;
// none when `path` does not lie below `root`.
std::optional<std::vector<std::string>> components_below(const fs::path& root, const fs::path& path) {
  auto it = path.begin();
  for (const fs::path& part : root) {
    if (part.empty()) continue;  // a trailing separator
    while (it != path.end() && it->empty()) ++it;
    if (it == path.end() || *it != part) return std::nullopt;
    ++it;
  }
  std::vector<std::string> parts;
  for (; it != path.end(); ++it) {
    if (!it->empty()) parts.push_back(plugin_api::text::path_text(*it));
  }
  return parts;
}

}  // namespace

std::optional<std::string> relative_key(const fs::path& root, const fs::path& path) {
  auto parts = components_below(root, path);
  if (!parts || parts->empty()) return std::nullopt;
  std::string& last = parts->back();
  for (std::string_view suffix : kModuleSuffixes) {
    if (last.ends_with(suffix)) {
      last.erase(last.size() - suffix.size());
      break;
    }
  }
  if (last == "index") {
    parts->pop_back();
    if (parts->empty()) return std::nullopt;
  }
  std::string key = parts->front();
  for (auto part = parts->begin() + 1; part != parts->end(); ++part) key += "/" + *part;
  return key;
}

FileIndex build_file_index(const fs::path& root, const std::vector<fs::path>& files) {
  FileIndex index;
  index.reserve(files.size());
  for (const fs::path& file : files) {
    if (auto key = relative_key(root, file)) index.insert_or_assign(std::move(*key), file);
  }
  return index;
}

}  // namespace quorvix::plugin_javascript
