// Graph passes and the snapshot round trip over a generated graph of 100,000 nodes and
// 1,000,000 edges. Each pass runs on a fresh copy, made outside the timed region.

#include <benchmark/benchmark.h>
#include <mimalloc.h>

#include <cstdint>
#include <random>
#include <string>

#include "quorvix/graph/cycles.hpp"
#include "quorvix/graph/finalize.hpp"
#include "quorvix/graph/hk.hpp"
#include "quorvix/graph/relativize.hpp"
#include "quorvix/graph/serialize.hpp"
#include "quorvix/graph/stats.hpp"
#include "quorvix/plugin_api/json.hpp"

namespace {

using namespace quorvix;

// kNodes counts the externals too: 99,000 file nodes plus 1,000 external ones.
constexpr std::size_t kNodes = 100'000;
constexpr std::size_t kEdges = 1'000'000;
constexpr std::size_t kExternals = 1'000;
const char* const kRoot = "/home/dev/project";

// Spreads files over 100 package folders: i = 1234 gives kRoot + "/pkg34/src/module_1234.py".
std::string file_id(std::size_t i) {
  return std::string(kRoot) + "/pkg" + std::to_string(i % 100) + "/src/module_" + std::to_string(i) + ".py";
}

// Mostly local edges (so that long chains and large components appear), some far ones, some
// to external packages, a few repeats and self-loops for normalisation to remove.
const plugin_api::Graph& raw_graph() {
  // Built once and shared; the fixed seed 42 makes every run generate the same graph.
  static const plugin_api::Graph graph = [] {
    plugin_api::Graph g;
    std::mt19937_64 random(42);
    g.nodes.reserve(kNodes);
    for (std::size_t i = 0; i < kNodes - kExternals; ++i) {
      const std::string id = file_id(i);
      // sloc falls in 1..500 and cyclomatic in 0.00..39.99.
      g.nodes.push_back({id, "file", "module_" + std::to_string(i), std::nullopt,
                         {{"path", id},
                          {"sloc", static_cast<std::int64_t>(random() % 500 + 1)},
                          {"cyclomatic", static_cast<double>(random() % 4000) / 100.0}}});
    }
    for (std::size_t i = 0; i < kExternals; ++i) {
      g.nodes.push_back({"ext:lib" + std::to_string(i), "external", "lib" + std::to_string(i), std::nullopt, {}});
    }
    // Node order no longer follows id order. Edges name their ends through file_id indices, so the
    // shuffle leaves them unchanged.
    std::shuffle(g.nodes.begin(), g.nodes.end(), random);
    const std::size_t internal = kNodes - kExternals;
    g.edges.reserve(kEdges);
    for (std::size_t e = 0; e < kEdges; ++e) {
      const std::size_t source = random() % internal;
      // pick 0..9 goes to an external (10%), 10..29 to any internal file (20%), the rest to a
      // nearby file (70%).
      const std::uint64_t pick = random() % 100;
      std::string target;
      if (pick < 10) {
        target = "ext:lib" + std::to_string(random() % kExternals);
      } else if (pick < 30) {
        target = file_id(random() % internal);
      } else {
        // Offsets run from -5 to +6 around the source; adding `internal` first keeps the unsigned
        // sum from wrapping. Source 2 reaches 98997..98999 and 0..8, and an offset of 0 makes a
        // self-loop.
        target = file_id((source + internal - 5 + random() % 12) % internal);
      }
      // About one edge in seven is "contains"; the fourth field cycles 0..399 with the edge index.
      g.edges.push_back({file_id(source), std::move(target), pick % 7 == 0 ? "contains" : "uses",
                         static_cast<std::uint32_t>(e % 400), {}});
    }
    return g;
  }();
  return graph;
}

// Cycle and coupling passes follow only "uses" edges.
const graph::FlowKinds kFlow{"uses"};
const graph::Roots kRoots{{"cargo", "/home/dev/.cargo"}, {"registry", "/home/dev/.cargo/registry/src/index"}};

// Built once: finalization, then relativization against kRoot and kRoots. Serves as input to the
// cycle, coupling and snapshot benchmarks.
const plugin_api::Graph& finalized_graph() {
  static const plugin_api::Graph graph = [] {
    plugin_api::Graph g = raw_graph();
    graph::finalize_graph(g);
    graph::relativize_graph(g, kRoot, kRoots);
    return g;
  }();
  return graph;
}

template <typename Pass>
void run_on_copies(benchmark::State& state, const plugin_api::Graph& input, Pass pass) {
  // One buffer outlives the rounds and is emptied and refilled while timing is paused, so neither
  // the copy nor the freeing is timed.
  plugin_api::Graph copy;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy each round: assigning over the previous one would keep its strings' buffers,
    // which the pass left in another order, and later rounds would chase scattered memory.
    copy = plugin_api::Graph{};
    copy = input;
    // The allocator takes back the pages the previous round freed now, not in the next pass timed.
    mi_collect(true);
    state.ResumeTiming();
    pass(copy);
    benchmark::DoNotOptimize(copy);
  }
}

void BM_Finalize(benchmark::State& state) {
  run_on_copies(state, raw_graph(), [](plugin_api::Graph& g) { graph::finalize_graph(g); });
}

void BM_Relativize(benchmark::State& state) {
  // Finalization runs once, outside timing, so each round times relativization alone.
  plugin_api::Graph input = raw_graph();
  graph::finalize_graph(input);
  run_on_copies(state, input, [](plugin_api::Graph& g) { graph::relativize_graph(g, kRoot, kRoots); });
}

void BM_Cycles(benchmark::State& state) {
  run_on_copies(state, finalized_graph(), [](plugin_api::Graph& g) {
    // The returned cycles are kept alive so the call cannot be dropped.
    benchmark::DoNotOptimize(graph::annotate_cycles(g, kFlow));
  });
}

void BM_CouplingAndStats(benchmark::State& state) {
  run_on_copies(state, finalized_graph(), [](plugin_api::Graph& g) {
    graph::annotate_hk(g, kFlow);
    benchmark::DoNotOptimize(graph::compute_stats(g));
  });
}

// Builds the snapshot of one "files" level from the annotated finalized graph; nodes and edges are
// moved in only after annotation, so their annotations are included.
graph::Snapshot bench_snapshot() {
  plugin_api::Graph g = finalized_graph();
  graph::LevelGraph level;
  level.cycles = graph::annotate_cycles(g, kFlow);
  graph::annotate_hk(g, kFlow);
  level.stats = graph::compute_stats(g);
  level.nodes = std::move(g.nodes);
  level.edges = std::move(g.edges);
  std::map<std::string, graph::LevelGraph> graphs;
  graphs.emplace("files", std::move(level));
  return graph::Snapshot::make("quorvix report", kRoot, kRoot, "python", std::nullopt, {{"quorvix", "1.0.0"}}, {},
                               std::nullopt, {}, std::move(graphs), {});
}

void BM_SnapshotWrite(benchmark::State& state) {
  const graph::Snapshot snapshot = bench_snapshot();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Every round serializes the same snapshot with the indented layout.
    const std::string text = graph::snapshot_to_json_text(snapshot, graph::JsonLayout::indented);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // Size in MB (bytes / 1e6) of the last text written.
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SnapshotRead(benchmark::State& state) {
  // The text is made once, outside the loop; each round times the JSON parse plus the snapshot
  // built from its value.
  const std::string text = graph::snapshot_to_json_text(bench_snapshot(), graph::JsonLayout::indented);
  for (auto _ : state) {
    graph::Snapshot read = graph::snapshot_from_value(plugin_api::json::parse(text));
    benchmark::DoNotOptimize(read);
  }
}

}  // namespace

// Each benchmark runs exactly three iterations instead of a count the library picks.
BENCHMARK(BM_Finalize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Relativize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cycles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CouplingAndStats)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnapshotRead)->Unit(benchmark::kMillisecond)->Iterations(3);
