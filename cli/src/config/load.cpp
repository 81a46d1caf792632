#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "checkouts/own_directories.hpp"
#include "checkouts/tracked_paths.hpp"
#include "config/overrides.hpp"
#include "config/schema.hpp"
#include "quorvix/cli/config_load.hpp"
#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;
using plugin_api::Error;
using plugin_api::with_context;

namespace {

// Any entry the file system has metadata for counts, links followed: a
// directory of that name is taken and then fails to read.
bool has_metadata(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string canonical_or_joined(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return plugin_api::text::path_text(error ? path : canonical);
}

// Where a configuration file must lead, links followed, to be read, and how a refusal says it.
struct Confinement {
  fs::path directory;
  std::string where;
};

// A file found in a directory, rather than named by the caller, is read only when it lies inside
// that directory: a link in the tree could name any file, and a parse error quotes the text.
Confinement found_in(const fs::path& directory) {
  return {directory, fmt::format("{}, where it was found", plugin_api::text::path_text(directory))};
}

// Whether the absolute path, or where any of its leading parts leads (as written or resolved),
// lies in the checkout: a link of the caller's above the checkout (a linked home), or one and a
// `..` after it, leaves the file the checkout's. Of a repository rooted at the caller's home or
// `/`, only a tracked file or link on the way makes it the repository's.
bool passes_through(const fs::path& path, const Checkout& checkout) {
  fs::path leading;
  for (const fs::path& part : path) {
    leading /= part;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(leading, error);
    if (holds_entry(checkout, leading.lexically_normal()) || (!error && holds_entry(checkout, resolved))) return true;
  }
  return false;
}

// The checkout that holds the configuration file at `path`, as named or where it leads: the
// repository checkout that holds the file itself (a pull request's checkout beside the analysed
// tree, say), the analysed tree's (the tree itself without a `.git`), or the working directory's;
// never the caller's home or `/` but as a repository, for what it tracks.
std::optional<Checkout> checkout_holding(const fs::path& path, const fs::path& root) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  std::vector<Checkout> candidates;
  for (const fs::path& directory : {absolute.parent_path(), fs::weakly_canonical(absolute.parent_path(), error)}) {
    if (auto checkout = pull_request_checkout_of(directory)) {
      candidates.push_back({fs::weakly_canonical(checkout->root, error), checkout->tracked});
    }
  }
  if (auto checkout = pull_request_checkout_of(root)) {
    candidates.push_back(std::move(*checkout));
  } else if (!is_own_directory(root)) {
    candidates.push_back({root});
  }
  const fs::path working = fs::current_path(error);
  if (!error) {
    if (auto checkout = pull_request_checkout_of(working)) candidates.push_back(std::move(*checkout));
  }
  for (const Checkout& candidate : candidates) {
    if (passes_through(absolute, candidate)) return candidate;
  }
  return std::nullopt;
}

// A file named with --config that lies in such a directory is the pull request's as much as a
// found one: its links must stay in it.
std::optional<Confinement> named_confinement(const std::optional<Checkout>& checkout) {
  if (!checkout) return std::nullopt;
  return Confinement{checkout->root, fmt::format("the checkout {} that holds it; name the file it leads to with --config",
                                                 plugin_api::text::path_text(checkout->root))};
}

// Whether a part of the path is a link. The file it leads to may be any file the link's author
// chose, such as a secret an earlier CI step left in the checkout, and nothing tells a pull
// request's link from the caller's where no `.git` marks the checkout.
bool through_link(const fs::path& path) {
  std::error_code error;
  fs::path reached;
  for (const fs::path& part : fs::absolute(path, error)) {
    reached /= part;
    if (fs::is_symlink(fs::symlink_status(reached, error))) return true;
  }
  return false;
}

struct ConfigText {
  std::string text;
  // What its errors may show of the text.
  Quoting quoting = Quoting::file_text;
};

// The file's text. A confined file that resolves must do so inside its directory and not into a
// `.git` there, whose files (a remote's address with its token) are nobody's to quote; one that
// does not resolve fails to be read as it is. The errors of one reached through a link quote
// nothing of it.
ConfigText read_config_text(const fs::path& path, const std::optional<Confinement>& confinement) {
  return with_context(fmt::format("reading {}", plugin_api::text::path_text(path)), [&] {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    if (error) throw plugin_api::os_error(error.value());
    const Quoting quoting = through_link(path) ? Quoting::nothing : Quoting::file_text;
    if (confinement && fs::exists(real, error)) {
      const fs::path directory = fs::weakly_canonical(confinement->directory, error);
      if (!plugin_api::lies_under(real, directory) || plugin_api::has_git_component(real.lexically_relative(directory))) {
        throw Error(fmt::format("leads outside {}", confinement->where));
      }
    }
    return ConfigText{plugin_api::read_utf8_file(confinement ? real : path, plugin_api::kConfigFileLimit), quoting};
  });
}

Config parse_config_file(const fs::path& path, const std::string& text, Quoting quoting) {
  return with_context(fmt::format("parsing {}", plugin_api::text::path_text(path)),
                      [&] { return parse_config(text, quoting); });
}

const toml::Value* child_table(const toml::Value* table, std::string_view key) {
  if (!table || table->kind != toml::Kind::table) return nullptr;
  const toml::Value* child = table->find(key);
  return child && child->kind == toml::Kind::table ? child : nullptr;
}

// The `quorvix` entry under workspace.metadata, else under package.metadata.
const toml::Value* metadata_entry(const toml::Value& manifest) {
  for (std::string_view owner : {"workspace", "package"}) {
    if (const toml::Value* metadata = child_table(child_table(&manifest, owner), "metadata")) {
      if (const toml::Value* entry = metadata->find("quorvix")) return entry;
    }
  }
  return nullptr;
}

std::optional<LoadedConfig> read_cargo_metadata(const fs::path& manifest_path, const fs::path& directory) {
  // Not a structured binding: a lambda below captures the text, which clang 14 refuses of one.
  ConfigText read = read_config_text(manifest_path, found_in(directory));
  toml::Value manifest = with_context(fmt::format("parsing {}", plugin_api::text::path_text(manifest_path)),
                                      [&] { return parse_cargo_manifest(read.text, read.quoting); });
  const toml::Value* entry = metadata_entry(manifest);
  if (!entry) return std::nullopt;
  Config config = with_context(fmt::format("parsing [*.metadata.quorvix] in {}", plugin_api::text::path_text(manifest_path)),
                               [&] { return config_from_toml_value(*entry, read.quoting); });
  return LoadedConfig{std::move(config), fmt::format("{}#metadata.quorvix", canonical_or_joined(manifest_path))};
}

LoadedConfig find_base_config(const fs::path& root, const std::vector<std::string>& config_paths) {
  if (!config_paths.empty()) {
    // Later paths are passed over on purpose: one file is the base.
    fs::path path = config_paths.front();
    std::optional<Checkout> checkout = checkout_holding(path, root);
    auto [text, quoting] = read_config_text(path, named_confinement(checkout));
    return {parse_config_file(path, text, quoting), plugin_api::text::to_valid_utf8(config_paths.front()),
            std::move(checkout)};
  }
  std::error_code error;
  fs::path working_dir = fs::current_path(error);
  if (error) working_dir.clear();
  // Paths chosen by a file found in the working directory stay inside it anyway; one found in the
  // analysed tree may choose any path of the checkout that holds the file, as a monorepo member's
  // does, or of the tree where none does. Where git cannot say whether a repository rooted at the
  // caller's home or `/` tracks the file, it may be a download's, and the tree is the narrower
  // choice.
  auto found_checkout = [&](const fs::path& file) -> std::optional<Checkout> {
    if (file.parent_path() == working_dir) return std::nullopt;
    std::optional<Checkout> checkout = pull_request_checkout_of(file);
    if (!checkout || (checkout->tracked && !checkout->tracked->readable())) return Checkout{root};
    return checkout;
  };
  for (const fs::path& dir : {working_dir, root}) {
    fs::path candidate = dir / "quorvix.toml";
    if (!has_metadata(candidate)) continue;
    auto [text, quoting] = read_config_text(candidate, found_in(dir));
    return {parse_config_file(candidate, text, quoting), canonical_or_joined(candidate), found_checkout(candidate)};
  }
  for (const fs::path& dir : {working_dir, root}) {
    fs::path candidate = dir / "Cargo.toml";
    if (!has_metadata(candidate)) continue;
    if (auto loaded = read_cargo_metadata(candidate, dir)) {
      loaded->checkout = found_checkout(candidate);
      return std::move(*loaded);
    }
  }
  return {};
}

}  // namespace

LoadedConfig load_config(const fs::path& root, const std::vector<std::string>& config_args,
                         const std::vector<std::string>& ignore_globs, const std::vector<std::string>& cycle_rules,
                         const std::vector<std::string>& thresholds) {
  std::vector<std::string> inline_overrides;
  std::vector<std::string> paths;
  for (const auto& value : config_args) {
    (value.find('=') != std::string::npos ? inline_overrides : paths).push_back(value);
  }
  LoadedConfig loaded = find_base_config(root, paths);
  plugin_api::log::line(loaded.config_file ? "config: " + *loaded.config_file
                                           : std::string("config: built-in defaults (no config file found)"));
  apply_overrides(loaded.config, inline_overrides, ignore_globs, cycle_rules, thresholds);
  return loaded;
}

}  // namespace quorvix::cli
