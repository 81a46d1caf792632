/*
 * Decides which paths hold Python sources and which are tests, then passes these rules to the
 * shared collector. collect_python_files accepts only `.py` files. It skips any path component
 * that is hidden or that names a dependency, cache or environment folder, and it also drops test
 * paths when skip_tests is set.
 */
#include "quorvix/plugin_python/source_files.hpp"

#include <algorithm>
#include <array>

#include "quorvix/plugin_api/source_tree.hpp"

namespace quorvix::plugin_python {

namespace fs = std::filesystem;

namespace {

constexpr std::array kExcludedNames{"node_modules", "__pycache__", "venv"};

bool excluded_component(std::string_view name) {
  // Any dot-prefixed component is excluded, which covers `.git` and other hidden folders without
  // listing them.
  if (name.starts_with('.')) return true;
  return std::find(kExcludedNames.begin(), kExcludedNames.end(), name) != kExcludedNames.end();
}

bool is_test_segment(std::string_view segment) { return segment == "test" || segment == "tests"; }

}  // namespace

bool python_is_test_path(std::string_view path) {
  std::string_view rest = path;
  // Each '/'-separated segment is checked, the last one included: for "a/tests" the segments "a"
  // and then "tests" are tried, so a path that ends in a test folder counts. An empty path gives
  // one empty segment and falls through to the file-name check, which rejects it.
  while (true) {
    const auto slash = rest.find('/');
    if (is_test_segment(rest.substr(0, slash))) return true;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const auto last_slash = path.rfind('/');
  const std::string_view file_name = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
  // "test_.txt" fails because it lacks `.py`, and "latest.py" fails because it has neither the
  // `test_` prefix nor the `_test.py` suffix.
  return file_name == "conftest.py" || (file_name.starts_with("test_") && file_name.ends_with(".py")) ||
         file_name.ends_with("_test.py");
}

std::vector<fs::path> collect_python_files(const fs::path& root, bool skip_tests) {
  const plugin_api::SourceFileRules rules{[](const fs::path& file) { return file.extension() == ".py"; },
                                          excluded_component, python_is_test_path};
  return plugin_api::collect_source_files(root, rules, skip_tests);
}

}  // namespace quorvix::plugin_python
