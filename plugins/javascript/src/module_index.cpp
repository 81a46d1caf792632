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

// The names in `rest`, a text of "/"-separated names, empty ones left out.
std::vector<std::string> names_in(std::string_view rest) {
  std::vector<std::string> parts;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (!name.empty()) parts.push_back(plugin_api::text::to_valid_utf8(name));
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  return parts;
}

// The components of `path` below `root`; none when `path` does not lie below `root`. A path
// that spells out the root's text and a separator, as every walked file and nearly every import
// candidate does, has the rest of its text split; any other is compared component by component,
// which costs several allocations per component and adds up over a tree's files and imports.
std::optional<std::vector<std::string>> components_below(const fs::path& root, const fs::path& path) {
  const std::string_view root_text = root.native();
  const std::string_view text = path.native();
  if (!root_text.empty() && !root_text.ends_with('/') && text.size() > root_text.size() &&
      text.starts_with(root_text) && text[root_text.size()] == '/') {
    return names_in(text.substr(root_text.size()));
  }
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
  if (last == "index") parts->pop_back();
  // An index file directly under the root keeps the empty key, so the specifiers that name
  // the root's folder ("./", "../" from a subfolder) find it as they find any folder's index.
  std::string key;
  for (const std::string& part : *parts) {
    if (&part != &parts->front()) key += '/';
    key += part;
  }
  return key;
}

FileIndex build_file_index(const fs::path& root, const std::vector<fs::path>& files) {
  return plugin_api::index_files(files, [&](const fs::path& file) { return relative_key(root, file); });
}

}  // namespace quorvix::plugin_javascript
