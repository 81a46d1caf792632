/*
 * Turns an import specifier into a project file, or into an external package name. Only relative
 * specifiers and "@/" specifiers are looked up. Their path is normalized lexically, without
 * touching the disk. Each candidate is mapped through relative_key and looked up in the FileIndex.
 * Everything else is left to external_package, which yields the package part of a bare specifier.
 */
#include "quorvix/plugin_javascript/resolve.hpp"

#include <vector>

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

// Removes "." and empty parts and cancels each ".." against the part before it. For example,
// "a/./b/../c" gives "a/c".
fs::path normalize_lexically(const fs::path& path) {
  fs::path result = path.root_path();
  std::vector<fs::path> kept;
  for (const fs::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." that has nothing to cancel is dropped under a root directory ("/../a" gives "/a").
      // On a relative path it is kept ("../../a" stays as it is).
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!path.has_root_directory()) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  for (const fs::path& part : kept) result /= part;
  return result;
}

namespace {

// "." and ".." name a folder as "./" and "../" do, as Node reads them.
bool is_relative(std::string_view specifier) {
  return specifier == "." || specifier == ".." || specifier.starts_with("./") || specifier.starts_with("../");
}

}  // namespace

// Returns the indexed file a relative or "@/" specifier names, or nothing. Nothing is also
// returned for every other specifier, which lets the caller fall back to external_package.
std::optional<fs::path> resolve_import(std::string_view specifier, const fs::path& importer, const fs::path& root,
                                       const fs::path& source_root, const FileIndex& index,
                                       const ExtensionList& extensions) {
  fs::path joined;
  if (is_relative(specifier)) {
    // With no parent folder there is nothing for "./" or "../" to start from.
    if (!importer.has_parent_path()) return std::nullopt;
    joined = importer.parent_path() / specifier;
  } else if (specifier.starts_with("@/")) {
    joined = source_root / specifier.substr(2);
  } else {
    return std::nullopt;
  }
  const fs::path base = normalize_lexically(joined);

  const auto indexed = [&](const fs::path& candidate) -> std::optional<fs::path> {
    const auto key = relative_key(root, candidate);
    if (!key) return std::nullopt;
    if (const auto found = index.find(*key); found != index.end()) return found->second;
    return std::nullopt;
  };
  // First tries the specifier as a file, replacing any last extension with each listed one.
  // "./lib/helper" tries helper.js, helper.jsx and so on. Then it tries it as a folder with an
  // index file.
  for (const std::string& extension : extensions) {
    if (auto found = indexed(fs::path(base).replace_extension(extension))) return found;
  }
  for (const std::string& extension : extensions) {
    if (auto found = indexed(base / ("index." + extension))) return found;
  }
  return std::nullopt;
}

std::optional<std::string> external_package(std::string_view specifier) {
  // These are project-local forms. An unresolved one is dropped rather than counted as a package.
  if (specifier.empty() || is_relative(specifier) || specifier.starts_with("@/")) {
    return std::nullopt;
  }
  // A plain name keeps its first component, so "lodash/fp" gives "lodash" and "node:fs" stays
  // whole. A scoped name keeps two components, so "@scope/pkg/sub" gives "@scope/pkg". A lone
  // "@scope" with no slash is kept as it is.
  const auto slash = specifier.find('/');
  const std::string_view first = specifier.substr(0, slash);
  if (first.starts_with('@') && slash != std::string_view::npos) {
    const std::string_view rest = specifier.substr(slash + 1);
    return std::string(first) + "/" + std::string(rest.substr(0, rest.find('/')));
  }
  return std::string(first);
}

}  // namespace quorvix::plugin_javascript
