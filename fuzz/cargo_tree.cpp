// A crate as a pull request may shape it: a `Cargo.toml` and the module tree it leads to, built
// from one input. The text up to the first line "--- PATH" is the manifest; each such line starts
// a file at PATH, whose characters outside [A-Za-z0-9_.-] and whose "." and ".." parts are dropped.
// The package's targets come from the manifest as cargo would describe them: `[lib]` and `[[bin]]`
// paths, else src/lib.rs and src/main.rs. The configuration is read from the tree, then every
// module file is walked, measured and resolved into the file graph.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/schema.hpp"
#include "measure_parsed.hpp"
#include "quorvix/cli/config_load.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_rust/cargo_metadata.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"
#include "scratch_directory.hpp"

namespace fs = std::filesystem;
namespace rust = quorvix::plugin_rust;
namespace toml = quorvix::cli::toml;

namespace {

constexpr std::size_t kMaxFiles = 16;
constexpr std::size_t kMaxDepth = 4;

quorvix_fuzz::ScratchDirectory& crate_folder() {
  static quorvix_fuzz::ScratchDirectory instance;
  return instance;
}

// A relative path that stays inside the tree, or nothing.
std::optional<fs::path> tree_path(std::string_view written) {
  fs::path path;
  std::string part;
  std::size_t depth = 0;
  auto close_part = [&] {
    if (!part.empty() && part != "." && part != ".." && depth < kMaxDepth) {
      path /= part;
      ++depth;
    }
    part.clear();
  };
  for (char c : written) {
    if (c == '/') {
      close_part();
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-') {
      part += c;
    }
  }
  close_part();
  if (path.empty()) return std::nullopt;
  return path;
}

// Writes the files the input names and returns the manifest's text.
std::string_view write_tree(std::string_view input) {
  constexpr std::string_view kMarker = "--- ";
  std::size_t at = input.starts_with(kMarker) ? 0 : input.find("\n--- ");
  const std::string_view manifest = input.substr(0, at);
  quorvix_fuzz::write_file(crate_folder().root() / "Cargo.toml", manifest);
  for (std::size_t files = 0; at != std::string_view::npos && files < kMaxFiles; ++files) {
    const std::size_t name_start = at + (input[at] == '\n' ? 1 : 0) + kMarker.size();
    const std::size_t name_end = std::min(input.find('\n', name_start), input.size());
    at = input.find("\n--- ", name_end);
    const std::size_t body_start = std::min(name_end + 1, input.size());
    const std::string_view body = input.substr(body_start, at == std::string_view::npos ? at : at - body_start);
    const std::optional<fs::path> path = tree_path(input.substr(name_start, name_end - name_start));
    if (!path) continue;
    const fs::path file = crate_folder().root() / *path;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    quorvix_fuzz::write_file(file, body);
  }
  return manifest;
}

const toml::Value* table_entry(const toml::Value* table, std::string_view key) {
  if (table == nullptr || table->kind != toml::Kind::table) return nullptr;
  return table->find(key);
}

std::optional<std::string> string_entry(const toml::Value* table, std::string_view key) {
  const toml::Value* value = table_entry(table, key);
  if (value == nullptr || value->kind != toml::Kind::string) return std::nullopt;
  return value->text;
}

// A target as `cargo metadata` lists it; nothing when its file is not in the tree.
std::optional<rust::CargoTarget> target(const toml::Value* table, std::string default_name, std::string kind,
                                        std::string_view default_path) {
  const std::optional<fs::path> path = tree_path(string_entry(table, "path").value_or(std::string(default_path)));
  if (!path) return std::nullopt;
  const fs::path file = crate_folder().root() / *path;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return rust::CargoTarget{string_entry(table, "name").value_or(std::move(default_name)), {std::move(kind)}, file.string()};
}

rust::CargoMetadata metadata_of(const toml::Value& manifest) {
  rust::CargoPackage package;
  package.name = string_entry(table_entry(&manifest, "package"), "name").value_or("fuzz");
  package.version = string_entry(table_entry(&manifest, "package"), "version").value_or("0.1.0");
  package.id = "path+file://" + crate_folder().root().string() + "#" + package.name + "@" + package.version;
  package.manifest_path = (crate_folder().root() / "Cargo.toml").string();
  if (auto lib = target(table_entry(&manifest, "lib"), package.name, "lib", "src/lib.rs")) {
    package.targets.push_back(std::move(*lib));
  }
  const toml::Value* bins = table_entry(&manifest, "bin");
  if (bins != nullptr && bins->kind == toml::Kind::array) {
    for (const toml::Value& bin : bins->items) {
      if (auto found = target(&bin, package.name, "bin", "src/main.rs")) package.targets.push_back(std::move(*found));
    }
  } else if (auto main = target(nullptr, package.name, "bin", "src/main.rs")) {
    package.targets.push_back(std::move(*main));
  }
  rust::CargoMetadata metadata;
  metadata.workspace_members = {package.id};
  metadata.resolve = std::vector<rust::CargoResolveNode>{{package.id, {}}};
  metadata.packages.push_back(std::move(package));
  return metadata;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  crate_folder().clear();
  const std::string_view manifest_text = write_tree({reinterpret_cast<const char*>(data), size});
  bool skip_tests = true;
  // The configuration is looked for in the working directory first; the fuzzer's own is put
  // back at once, since it names the corpus directories relative to it.
  static const int fuzzer_directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fuzzer_directory < 0 || ::chdir(crate_folder().root().c_str()) != 0) std::abort();
  try {
    skip_tests = quorvix::cli::load_config(crate_folder().root(), {}, {}, {}, {}).config.ignore.tests;
  } catch (const quorvix::plugin_api::Error&) {
  }
  if (::fchdir(fuzzer_directory) != 0) std::abort();
  rust::CargoMetadata metadata;
  try {
    metadata = metadata_of(quorvix::cli::parse_cargo_manifest(manifest_text));
  } catch (const quorvix::plugin_api::Error&) {
    return 0;
  }
  try {
    rust::ModuleGraph graph;
    rust::package_crate_records(metadata, graph);
    rust::build_module_graph(metadata, crate_folder().root(), skip_tests, graph, quorvix_fuzz::measure_parsed);
    rust::assemble_file_graph(graph);
  } catch (const quorvix::plugin_api::Error&) {
  }
  return 0;
}
