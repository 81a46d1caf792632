// The "parse: structure" stage of the JavaScript and TypeScript plugins on a real tree:
//   quorvix_ecmascript_bench [benchmark flags] javascript|typescript DIR
// Besides the whole analysis it times the file walk alone and reading plus parsing
// alone, so what remains (import extraction and resolution) can be read off.
#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "quorvix/plugin_javascript/javascript_plugin.hpp"
#include "quorvix/plugin_javascript/module_index.hpp"
#include "quorvix/plugin_typescript/typescript_plugin.hpp"

namespace {

namespace fs = std::filesystem;
namespace js = quorvix::plugin_javascript;

// Reports files handled per second: the counter holds files times iterations, and kIsRate makes
// the library divide it by the elapsed time, so 2,000 files over 10 iterations in 4 s shows
// 5,000/s.
void count_files(benchmark::State& state, std::size_t files) {
  state.counters["files"] = benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// Times the whole structure stage. The file count is taken from the graph's "file" nodes, so it
// covers only the files that reached the graph.
void whole_analysis(benchmark::State& state, const js::EcmascriptDialect& dialect, const fs::path& root) {
  std::size_t files = 0;
  for (auto _ : state) {
    const auto graph = js::analyze_ecmascript(root, dialect, {});
    // Overwritten each iteration; the last run's count is the one reported.
    files = static_cast<std::size_t>(
        std::count_if(graph.nodes.begin(), graph.nodes.end(), [](const auto& node) { return node.kind == "file"; }));
    benchmark::DoNotOptimize(graph.edges.data());
  }
  count_files(state, files);
}

// Times only the walk from the source root found under `root` and the index built over those
// files, without reading any file.
void walk_and_index(benchmark::State& state, const js::EcmascriptDialect& dialect, const fs::path& root) {
  std::size_t files = 0;
  for (auto _ : state) {
    const auto collected = js::collect_files(js::find_source_root(root), dialect.collected, false);
    const auto index = js::build_file_index(root, collected);
    files = collected.size();
    benchmark::DoNotOptimize(index.size());
  }
  count_files(state, files);
}

void read_and_parse(benchmark::State& state, const js::EcmascriptDialect& dialect, const fs::path& root) {
  // The file list is collected once, before the timed loop, so only reading and parsing are timed.
  // One parser serves every file.
  const auto collected = js::collect_files(js::find_source_root(root), dialect.collected, false);
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  for (auto _ : state) {
    for (const fs::path& file : collected) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // The language is set again for each file because the dialect's grammar is chosen from the
      // file's path.
      ts_parser_set_language(parser.get(), dialect.grammar(file));
      TSTree* tree = ts_parser_parse_string(parser.get(), nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()));
      benchmark::DoNotOptimize(tree);
      ts_tree_delete(tree);
    }
  }
  count_files(state, collected.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the benchmark flags from argv, so argc 3 leaves only the
  // language and DIR.
  if (argc != 3 || (std::string(argv[1]) != "javascript" && std::string(argv[1]) != "typescript")) {
    std::fprintf(stderr, "usage: %s [benchmark flags] javascript|typescript DIR\n", argv[0]);
    return 2;
  }
  const std::string plugin = argv[1];
  // Throws if DIR does not exist, before any benchmark is registered.
  const fs::path root = fs::canonical(argv[2]);
  const js::EcmascriptDialect& dialect =
      plugin == "javascript" ? js::javascript_dialect() : quorvix::plugin_typescript::typescript_dialect();
  // Names take the form "structure/javascript"; all three benchmarks run on the same dialect and
  // root.
  benchmark::RegisterBenchmark(("structure/" + plugin).c_str(), whole_analysis, dialect, root)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("walk_and_index/" + plugin).c_str(), walk_and_index, dialect, root)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("read_and_parse/" + plugin).c_str(), read_and_parse, dialect, root)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
