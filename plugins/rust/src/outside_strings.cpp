/*
 * Keeps, per file read, the keys and string values it held, packed into one buffer with end
 * offsets. strings() returns those of hidden files that no plainly reached file also holds. Short
 * strings and the names in cargo's formats are never stored. A URL is stored both as written and
 * as cargo prints it.
 */
#include "outside_strings.hpp"

#include <algorithm>
#include <array>

#include <absl/container/flat_hash_set.h>

#include "printed_url.hpp"

namespace quorvix::plugin_rust {

namespace {

// The names of the tables and fields of a manifest and a lock file, and of cargo's own profiles,
// features and registry, as cargo's documentation gives them (shorter ones are never masked
// anyway): public words, which cargo's messages use.
constexpr std::array<std::string_view, 86> kCargoWords{
    "authors", "autobenches", "autobins", "autoexamples", "autolib", "autotests", "badges", "bench", "branch",
    "build", "build-dependencies", "build-override", "build_dependencies", "cargo-features", "categories",
    "checksum", "clippy", "codegen-units", "crate-type", "crate_type", "crates-io", "debug", "debug-assertions",
    "default", "default-features", "default-members", "default-run", "default_features", "dependencies",
    "description", "dev-dependencies", "dev_dependencies", "doctest", "documentation", "edition", "example",
    "exclude", "features", "harness", "homepage", "include", "incremental", "inherits", "keywords", "level",
    "license", "license-file", "links", "lints", "members", "metadata", "name", "opt-level", "optional",
    "overflow-checks", "package", "panic", "patch", "path", "priority", "proc-macro", "proc_macro", "profile",
    "project", "publish", "readme", "registry", "registry-index", "release", "replace", "repository",
    "required-features", "resolver", "root", "rpath", "rust", "rust-version", "rustdoc", "source", "split-debuginfo",
    "strip", "target", "test", "unused", "version", "workspace"};
// add_as_written looks words up by binary search, which needs this order.
static_assert(std::is_sorted(kCargoWords.begin(), kCargoWords.end()));

}  // namespace

// Files are numbered from 0 in the order they are added.
std::size_t OutsideStrings::add_file(bool hidden) {
  files_.push_back(File{.hidden = hidden, .bytes = {}, .ends = {}});
  return files_.size() - 1;
}

void OutsideStrings::add(std::size_t file, std::string_view string) {
  // cargo prints a URL in its own form and with a query of its own, which must not show it.
  if (const auto printed = printed_url_host_and_path(string)) add_as_written(file, *printed);
  add_as_written(file, string);
}

void OutsideStrings::add_as_written(std::size_t file, std::string_view string) {
  // Strings under 4 bytes and cargo's own words are dropped: "abc" and "path" go, "serde" stays.
  if (string.size() < kMinOutsideStringBytes || std::binary_search(kCargoWords.begin(), kCargoWords.end(), string)) {
    return;
  }
  File& holder = files_[file];
  holder.bytes += string;
  // Ends are running offsets: adding "tokio" then "serde_json" gives the bytes "tokioserde_json"
  // and the ends {5, 15}.
  holder.ends.push_back(static_cast<std::uint32_t>(holder.bytes.size()));
}

void OutsideStrings::hide(std::size_t file) { files_[file].hidden = true; }

template <typename Visit>
void OutsideStrings::for_each_string(const File& file, Visit visit) {
  // Each string runs from the previous end to its own, so {5, 15} yields "tokio" and then
  // "serde_json".
  std::uint32_t start = 0;
  for (const std::uint32_t end : file.ends) {
    visit(std::string_view(file.bytes).substr(start, end - start));
    start = end;
  }
}

std::vector<std::string> OutsideStrings::strings() const {
  const auto hidden = [](const File& file) { return file.hidden; };
  // With no hidden file, nothing is reported and no set is built.
  if (std::none_of(files_.begin(), files_.end(), hidden)) return {};
  // The views point into the files' buffers, which stay unchanged during this const call.
  absl::flat_hash_set<std::string_view> plain;
  std::size_t hidden_strings = 0;
  for (const File& file : files_) {
    if (file.hidden) hidden_strings += file.ends.size();
    else for_each_string(file, [&](std::string_view string) { plain.insert(string); });
  }
  std::vector<std::string> found;
  found.reserve(hidden_strings);
  for (const File& file : files_) {
    if (!file.hidden) continue;
    for_each_string(file, [&](std::string_view string) {
      if (!plain.contains(string)) found.emplace_back(string);
    });
  }
  // A string held by several hidden files is reported once.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace quorvix::plugin_rust
