// ECMAScript source through the whole analysis: parsing, imports, complexity, the graph and its
// snapshot. The first byte picks the language and file extension, the rest is the file's text;
// a second file imports it so that its exports and import edges are followed too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "pipeline/pipeline.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "scratch_directory.hpp"

namespace fs = std::filesystem;

namespace {

struct Language {
  const char* plugin;
  const char* extension;
};
constexpr Language kLanguages[] = {{"javascript", "js"}, {"javascript", "jsx"}, {"typescript", "ts"}, {"typescript", "tsx"}};

// One tree per process: a source folder and an empty configuration.
struct PipelineTree {
  quorvix_fuzz::ScratchDirectory directory;
  fs::path root = directory.root();
  PipelineTree() {
    fs::create_directory(root / "src");
    quorvix_fuzz::write_file(root / "quorvix.toml", "");
  }
};

PipelineTree& tree() {
  static PipelineTree instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Empty homes: no rustc is asked for its library sources on every run.
  ::setenv("CARGO_HOME", "", 1);
  ::setenv("RUSTUP_HOME", "", 1);
  tree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Language& language = kLanguages[data[0] % std::size(kLanguages)];
  const fs::path src = tree().root / "src";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(src, error)) fs::remove(entry.path(), error);
  quorvix_fuzz::write_file(src / (std::string("main.") + language.extension),
                           std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  quorvix_fuzz::write_file(src / (std::string("entry.") + language.extension),
                           "import * as main from './main';\nexport { main };\n");

  quorvix::cli::AnalyzeArgs args;
  args.input = tree().root;
  args.plugin = language.plugin;
  args.config = {(tree().root / "quorvix.toml").string()};
  // Given git facts keep git from being run on every input.
  args.git_branch = "fuzz";
  args.git_commit = "0";
  args.git_dirty_files = 0;
  try {
    quorvix::cli::run_pipeline(args, {}, {});
  } catch (const quorvix::plugin_api::Error&) {
  }
  return 0;
}
