#include "outside_strings.hpp"

#include <algorithm>
#include <array>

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
static_assert(std::is_sorted(kCargoWords.begin(), kCargoWords.end()));

}  // namespace

std::size_t OutsideStrings::add_file(bool hidden) {
  files_.push_back(File{hidden, {}});
  return files_.size() - 1;
}

void OutsideStrings::add(std::size_t file, std::string_view string) {
  // cargo prints a URL in its own form and with a query of its own, which must not show it.
  if (const auto printed = printed_url_host_and_path(string)) add_as_written(file, *printed);
  add_as_written(file, string);
}

void OutsideStrings::add_as_written(std::size_t file, std::string_view string) {
  if (string.size() < kMinOutsideStringBytes || std::binary_search(kCargoWords.begin(), kCargoWords.end(), string)) {
    return;
  }
  Holders& holders = holders_[std::string(string)];
  File& holder = files_[file];
  if (holder.hidden) {
    holders.hidden = true;
  } else if (holders.last_plain_file != file) {
    holders.last_plain_file = file;
    ++holders.plain_files;
    holder.plain_strings.push_back(&holders);
  }
}

void OutsideStrings::hide(std::size_t file) {
  File& holder = files_[file];
  if (holder.hidden) return;
  holder.hidden = true;
  for (Holders* holders : holder.plain_strings) {
    holders->hidden = true;
    --holders->plain_files;
  }
  holder.plain_strings = {};
}

std::vector<std::string> OutsideStrings::strings() const {
  std::vector<std::string> found;
  for (const auto& [text, holders] : holders_) {
    if (holders.hidden && holders.plain_files == 0) found.push_back(text);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace quorvix::plugin_rust
