/*
 * Maps Python files to dotted module names and back: python_module_name derives names from paths
 * under the root, and build_module_index keys the file index with them. absolute_module turns a
 * relative import into a full name, and import_candidates lists the names to look up, each
 * imported name first and then the module. module_visibility ranks a module by the underscores of
 * its last part.
 */
#include "quorvix/plugin_python/modules.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_python {

namespace fs = std::filesystem;

namespace {

// The name without its last dotted part; empty for a name of one part.
std::string_view parent_module(std::string_view name) {
  // "a.b.c" gives "a.b"; "a" gives "".
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
}

}  // namespace

std::optional<std::string> python_module_name(const fs::path& root, const fs::path& file) {
  const fs::path relative = file.lexically_relative(root);
  std::vector<std::string> parts;
  for (const fs::path& component : relative) parts.push_back(plugin_api::text::path_text(component));
  // A file outside the root comes back with ".." first, and a path with nothing relative to the
  // root comes back empty; both yield no name.
  if (parts.empty() || parts.front() == "..") return std::nullopt;
  if (parts.back() == "__init__.py") {
    parts.pop_back();
    if (parts.empty()) return std::nullopt;
  } else if (parts.back().ends_with(".py")) {
    // Strips ".py", so "pkg/util.py" ends in "util" and joins to "pkg.util".
    parts.back().resize(parts.back().size() - 3);
  } else {
    return std::nullopt;
  }
  return fmt::format("{}", fmt::join(parts, "."));
}

ModuleIndex build_module_index(const fs::path& root, const std::vector<fs::path>& files) {
  return plugin_api::index_files(files, [&](const fs::path& file) { return python_module_name(root, file); });
}

std::string module_visibility(std::string_view module_name) {
  const auto dot = module_name.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? module_name : module_name.substr(dot + 1);
  // "__x" is private, while "__init__" is public; "__" and "_" fall through to restricted.
  if (last.size() > 1 && last.starts_with("__") && !last.ends_with("__")) return "private";
  if (last.starts_with('_')) return "restricted";
  return "public";
}

std::string absolute_module(std::string_view imported, std::string_view importer, bool importer_is_package) {
  if (!imported.starts_with('.')) return std::string(imported);
  // "..x" gives dots 2 and rest "x"; "..." has no other character, so the min turns npos into 3
  // and rest is empty.
  const std::size_t dots = std::min(imported.find_first_not_of('.'), imported.size());
  const std::string_view rest = imported.substr(dots);
  std::string_view base = importer_is_package ? importer : parent_module(importer);
  // Example: importer "a.b.c" (not a package) with "..x" starts at "a.b", climbs once to "a" and
  // gives "a.x". Climbing past the top leaves base empty, and the result is rest alone.
  for (std::size_t climb = 1; climb < dots && !base.empty(); ++climb) base = parent_module(base);
  if (base.empty()) return std::string(rest);
  if (rest.empty()) return std::string(base);
  return fmt::format("{}.{}", base, rest);
}

std::vector<std::string> import_candidates(const std::string& module, const std::vector<std::string>& names) {
  std::vector<std::string> candidates;
  for (const std::string& name : names) {
    // With an empty module, as in "from . import x" at the top level, each name is looked up on
    // its own.
    candidates.push_back(module.empty() ? name : fmt::format("{}.{}", module, name));
  }
  if (!module.empty()) candidates.push_back(module);
  return candidates;
}

}  // namespace quorvix::plugin_python
