/*
 * Decides which files an ECMAScript analysis walks, and which paths count as tests.
 * find_source_root prefers a `src` folder inside the root. collect_files hands
 * plugin_api::collect_source_files three rules. The first accepts files with a listed extension.
 * The second prunes hidden, output, dependency and generated names. The third is
 * ecmascript_is_test_path, and the collector uses it when test files are skipped.
 */
#include "quorvix/plugin_javascript/source_files.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

namespace {

// Any path component with one of these exact names is left out, along with everything below it.
constexpr std::array kExcludedNames{"out", "dist", "build", "target", "__pycache__", "node_modules"};
// Compared against the end of each component, so "app.config.ts" and "lib.min.js" are left out as
// whole file names.
constexpr std::array kGeneratedSuffixes{".gen.ts", ".config.ts", ".config.js", ".min.js",
                                        ".min.ts", ".umd.js", ".bundle.js"};
constexpr std::array kTestSegments{"test", "tests", "__tests__", "__mocks__"};

bool excluded_component(std::string_view name) {
  // Hidden names, such as ".cache" or ".eslintrc.js", are always left out.
  if (name.starts_with('.')) return true;
  if (std::find(kExcludedNames.begin(), kExcludedNames.end(), name) != kExcludedNames.end()) return true;
  return std::any_of(kGeneratedSuffixes.begin(), kGeneratedSuffixes.end(),
                     [&](std::string_view suffix) { return name.ends_with(suffix); });
}

// Whether the file's extension is listed: the text after the last dot of the file name, which a
// name whose only dot leads it does not have.
bool has_listed_extension(const fs::path& file, const ExtensionList& extensions) {
  // "a.test.js" yields "js". ".eslintrc" has only a leading dot and yields no extension.
  // "Makefile" has no dot and yields none.
  const std::string name = file.filename().native();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  // An extension with invalid UTF-8 can never match the listed ones, so it is rejected before the
  // lookup.
  if (!plugin_api::text::is_valid_utf8(extension)) return false;
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

}  // namespace

// The error code keeps a failed check from throwing. Any failure counts as "no src", and the root
// itself is walked.
fs::path find_source_root(const fs::path& root) {
  std::error_code error;
  fs::path src = root / "src";
  // A `src` link that leads out of the tree counts as no `src`, so nothing outside is walked.
  return fs::is_directory(src, error) && plugin_api::resolve_inside(src, root) ? src : root;
}

// A path is a test when any "/"-separated segment equals a listed test name, when its file name
// contains ".test." or ".spec.", or when the name before its first dot ends in _test or _spec.
// "src/__mocks__/api.js" and "a_test.js" match. "src/spec.js" does not.
bool ecmascript_is_test_path(std::string_view path) {
  std::string_view rest = path;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (std::find(kTestSegments.begin(), kTestSegments.end(), segment) != kTestSegments.end()) return true;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const auto last_slash = path.rfind('/');
  const std::string_view file_name = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
  if (file_name.find(".test.") != std::string_view::npos || file_name.find(".spec.") != std::string_view::npos) {
    return true;
  }
  // Only the part before the first dot is checked, so "util_test.d.ts" has the stem "util_test"
  // and counts as a test.
  const std::string_view stem = file_name.substr(0, file_name.find('.'));
  return stem.ends_with("_test") || stem.ends_with("_spec");
}

std::vector<fs::path> collect_files(const fs::path& directory, const ExtensionList& extensions, bool skip_tests) {
  const plugin_api::SourceFileRules rules{
      [&](const fs::path& file) { return has_listed_extension(file, extensions); }, excluded_component,
      ecmascript_is_test_path};
  return plugin_api::collect_source_files(directory, rules, skip_tests);
}

}  // namespace quorvix::plugin_javascript
