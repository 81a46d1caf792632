// The "parse: structure" stage of the Rust plugin on a real cargo package or workspace:
//   CARGO_HOME=... quorvix_rust_bench [benchmark flags] [DIR]
// (bench/real-rust-crates.sh shows how a copy of Debian's crate sources resolves offline.)
// Besides the whole analysis it times `cargo metadata` alone, reading and parsing the
// module files alone, and parsing plus the syntax adapter's work on them (items, paths,
// use trees), so the share of each can be read off. Then the "complexity" stage on the same
// files, and the Rust test-item removal alone, which that stage runs before measuring.
// Without DIR, and always besides it: one `use` tree nested as deep as a file of 50 to 400
// KB allows, parsed alone and parsed and flattened, so time against size shows the shape.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quorvix/complexity/annotate.hpp"
#include "quorvix/complexity/strip_test_items.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_rust/cargo_metadata.hpp"
#include "quorvix/plugin_rust/rust_plugin.hpp"
#include "quorvix/rust_syntax/items.hpp"
#include "quorvix/rust_syntax/parse.hpp"
#include "quorvix/rust_syntax/paths.hpp"

namespace {

namespace fs = std::filesystem;
namespace rust = quorvix::plugin_rust;
namespace syntax = quorvix::rust_syntax;

void count_files(benchmark::State& state, std::size_t files) {
  state.counters["files"] = benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// The files the plugin reaches, taken from one analysis made before any timing.
std::vector<fs::path> module_files(const fs::path& root) {
  std::vector<fs::path> files;
  const auto graph = rust::RustPlugin().analyze(root, "files", {});
  for (const auto& [id, path] : graph.file_paths) files.push_back(path);
  return files;
}

void whole_analysis(benchmark::State& state, const fs::path& root, std::size_t files) {
  for (auto _ : state) {
    const auto graph = rust::RustPlugin().analyze(root, "files", {});
    benchmark::DoNotOptimize(graph.edges.data());
  }
  count_files(state, files);
}

void cargo_metadata(benchmark::State& state, const fs::path& root) {
  for (auto _ : state) {
    const auto metadata = rust::read_workspace_metadata("cargo metadata --offline", root / "Cargo.toml", {"--offline"});
    benchmark::DoNotOptimize(metadata.packages.data());
  }
}

void read_and_parse(benchmark::State& state, const std::vector<fs::path>& files) {
  for (auto _ : state) {
    for (const auto& file : files) {
      const auto parsed = syntax::parse_rust(quorvix::plugin_api::read_utf8_file(file));
      benchmark::DoNotOptimize(parsed.tree.get_root().id);
    }
  }
  count_files(state, files.size());
}

void parse_and_adapter(benchmark::State& state, const std::vector<fs::path>& files) {
  for (auto _ : state) {
    std::size_t seen = 0;
    for (const auto& file : files) {
      const auto parsed = syntax::parse_rust(quorvix::plugin_api::read_utf8_file(file));
      for (const auto& item : syntax::module_items(parsed.tree.get_root(), parsed.text)) {
        seen += syntax::is_test_only_item(item, parsed.text) ? 1 : 0;
        syntax::visit_qualified_paths(item.node, parsed.text, [&](syntax::Segments segments) { seen += segments.size(); });
        if (auto tree = syntax::use_tree_of(item.node)) seen += syntax::flatten_use_tree(*tree, parsed.text).size();
      }
    }
    benchmark::DoNotOptimize(seen);
  }
  count_files(state, files.size());
}

void complexity_stage(benchmark::State& state, const fs::path& root, std::size_t files) {
  const auto graph = rust::RustPlugin().analyze(root, "files", {});
  for (auto _ : state) {
    state.PauseTiming();
    auto nodes = graph.nodes;
    state.ResumeTiming();
    benchmark::DoNotOptimize(quorvix::complexity::annotate(nodes, graph.file_paths));
  }
  count_files(state, files);
}

void test_item_removal(benchmark::State& state, const std::vector<fs::path>& files) {
  std::vector<std::string> texts;
  for (const auto& file : files) texts.push_back(quorvix::plugin_api::read_utf8_file(file));
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(quorvix::complexity::strip_test_items(text).tloc);
  }
  count_files(state, files.size());
}

// `use a::{a::{...{b}...}};` filling about `kilobytes` KB.
std::string nested_use_tree_source(std::int64_t kilobytes) {
  const std::size_t depth = static_cast<std::size_t>(kilobytes) * 1024 / 5;
  std::string source = "use ";
  for (std::size_t i = 0; i < depth; ++i) source += "a::{";
  source += "b";
  source += std::string(depth, '}');
  source += ";\n";
  return source;
}

void nested_use_tree(benchmark::State& state, bool flatten) {
  const std::string source = nested_use_tree_source(state.range(0));
  for (auto _ : state) {
    const auto parsed = syntax::parse_rust(source);
    std::size_t segments = 0;
    if (flatten) {
      for (const auto& item : syntax::module_items(parsed.tree.get_root(), parsed.text)) {
        auto tree = syntax::use_tree_of(item.node);
        for (const auto& leaf : syntax::flatten_use_tree(*tree, parsed.text)) segments += leaf.segments.size();
      }
    }
    benchmark::DoNotOptimize(segments);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(source.size()) * state.iterations());
}

void register_nested_use_trees() {
  for (const auto& [name, flatten] : {std::pair{"nested_use_tree/parse", false}, std::pair{"nested_use_tree/flatten", true}}) {
    benchmark::RegisterBenchmark(name, nested_use_tree, flatten)
        ->ArgName("KB")
        ->Arg(50)
        ->Arg(100)
        ->Arg(200)
        ->Arg(400)
        ->Unit(benchmark::kMillisecond);
  }
}

void register_crate(const fs::path& root) {
  const std::vector<fs::path> files = module_files(root);
  benchmark::RegisterBenchmark("structure/rust", whole_analysis, root, files.size())->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cargo_metadata/rust", cargo_metadata, root)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("read_and_parse/rust", read_and_parse, files)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("parse_and_adapter/rust", parse_and_adapter, files)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("complexity/rust", complexity_stage, root, files.size())->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("test_item_removal/rust", test_item_removal, files)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [benchmark flags] [DIR]\n", argv[0]);
    return 2;
  }
  register_nested_use_trees();
  if (argc == 2) register_crate(fs::canonical(argv[1]));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
