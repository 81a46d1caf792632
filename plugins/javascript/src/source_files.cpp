#include "quorvix/plugin_javascript/source_files.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_javascript {

namespace fs = std::filesystem;

namespace {

constexpr std::array kExcludedNames{"out", "dist", "build", "target", "__pycache__", "node_modules"};
constexpr std::array kGeneratedSuffixes{".gen.ts", ".config.ts", ".config.js", ".min.js",
                                        ".min.ts", ".umd.js", ".bundle.js"};
constexpr std::array kTestSegments{"test", "tests", "__tests__", "__mocks__"};

bool excluded_component(std::string_view name) {
  if (name.starts_with('.')) return true;
  if (std::find(kExcludedNames.begin(), kExcludedNames.end(), name) != kExcludedNames.end()) return true;
  return std::any_of(kGeneratedSuffixes.begin(), kGeneratedSuffixes.end(),
                     [&](std::string_view suffix) { return name.ends_with(suffix); });
}

// Whether the file's extension is listed: the text after the last dot of the file name, which a
// name whose only dot leads it does not have.
bool has_listed_extension(const fs::path& file, const ExtensionList& extensions) {
  const std::string name = file.filename().native();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!plugin_api::text::is_valid_utf8(extension)) return false;
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

}  // namespace

fs::path find_source_root(const fs::path& root) {
  std::error_code error;
  fs::path src = root / "src";
  return fs::is_directory(src, error) ? src : root;
}

bool detect_with_marker(const fs::path& root, std::string_view marker) {
  std::error_code error;
  const fs::file_status status = fs::status(root / marker, error);
  return !error && fs::exists(status);
}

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
  const std::string_view stem = file_name.substr(0, file_name.find('.'));
  return stem.ends_with("_test") || stem.ends_with("_spec");
}

bool ecmascript_file_filter(const fs::directory_entry& entry, const fs::path& walked, const ExtensionList& extensions,
                            bool skip_tests) {
  std::error_code error;
  if (!fs::is_regular_file(entry.symlink_status(error)) || error) return false;
  if (!has_listed_extension(entry.path(), extensions)) return false;
  const fs::path relative = entry.path().lexically_relative(walked);
  for (const fs::path& component : relative) {
    if (excluded_component(plugin_api::text::path_text(component))) return false;
  }
  if (skip_tests) {
    std::string text = plugin_api::text::path_text(relative);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (ecmascript_is_test_path(text)) return false;
  }
  return true;
}

std::vector<fs::path> collect_files(const fs::path& directory, const ExtensionList& extensions, bool skip_tests) {
  std::vector<fs::path> files;
  // An explicit stack of open directories keeps deep trees off the call stack.
  std::vector<fs::directory_iterator> open;
  std::error_code error;
  open.emplace_back(directory, fs::directory_options::skip_permission_denied, error);
  if (error) return files;
  while (!open.empty()) {
    fs::directory_iterator& current = open.back();
    if (current == fs::directory_iterator()) {
      open.pop_back();
      continue;
    }
    const fs::directory_entry entry = *current;
    current.increment(error);
    if (error) current = fs::directory_iterator();  // an unreadable rest of a listing is passed over
    if (ecmascript_file_filter(entry, directory, extensions, skip_tests)) {
      files.push_back(entry.path());
      continue;
    }
    std::error_code status_error;
    if (fs::is_directory(entry.symlink_status(status_error)) && !status_error) {
      fs::directory_iterator child(entry.path(), fs::directory_options::skip_permission_denied, error);
      if (!error) open.push_back(std::move(child));
    }
  }
  return files;
}

}  // namespace quorvix::plugin_javascript
