// Measuring speed of the metrics library against tree-sitter parsing alone, over real source
// trees given on the command line: quorvix_metrics_bench DIR...
// Files are read into memory first; each language reports MB/s for parsing alone, for parsing
// plus a bare cursor walk over every node (the floor of any whole-tree pass), and for parsing
// plus the metric walk, the best of three rounds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/node.hpp"
#include "quorvix/metrics/spaces.hpp"

namespace {

namespace fs = std::filesystem;
using quorvix::metrics::LANG;

std::optional<LANG> language_of(const fs::path& path) {
  const std::string extension = path.extension().string();  // with its dot, or empty
  if (extension.empty()) return std::nullopt;
  return quorvix::metrics::language_for_extension(std::string_view(extension).substr(1));
}

const char* name_of(LANG lang) {
  switch (lang) {
    case LANG::Rust: return "rust";
    case LANG::Python: return "python";
    case LANG::Typescript: return "typescript";
    case LANG::Tsx: return "tsx";
    case LANG::Javascript: return "javascript";
  }
  return "?";
}

struct Corpus {
  std::vector<std::string> sources;
  std::size_t bytes = 0;
};

// Visits every node in document order and does nothing else; returns the number visited.
std::size_t bare_walk(TSNode root) {
  quorvix::metrics::Cursor cursor(root);
  std::size_t visited = 1;
  std::uint32_t depth = 0;
  while (true) {
    if (cursor.goto_first_child()) {
      ++depth;
      ++visited;
      continue;
    }
    while (!cursor.goto_next_sibling()) {
      if (!cursor.goto_parent()) return visited;
      --depth;
    }
    if (depth == 0) return visited;
    ++visited;
  }
}

template <typename Work>
double best_seconds(Work&& work) {
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<LANG, Corpus> corpora;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : fs::recursive_directory_iterator(argv[i], fs::directory_options::skip_permission_denied)) {
      if (!entry.is_regular_file()) continue;
      const auto lang = language_of(entry.path());
      if (!lang) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      Corpus& corpus = corpora[*lang];
      corpus.sources.push_back(text.str());
      corpus.bytes += corpus.sources.back().size();
    }
  }
  std::printf("%-11s %7s %9s %12s %17s %14s %9s\n", "language", "files", "MB", "parse MB/s", "bare walk MB/s",
              "measure MB/s", "walk %");
  for (const auto& [lang, corpus] : corpora) {
    std::size_t spaces = 0;
    const double parse = best_seconds([&] {
      for (const std::string& source : corpus.sources) {
        const auto tree = quorvix::metrics::parse_source(lang, source);
        spaces += ts_node_child_count(tree.get_root()) > 0;
      }
    });
    const double walk = best_seconds([&] {
      for (const std::string& source : corpus.sources) {
        const auto tree = quorvix::metrics::parse_source(lang, source);
        spaces += bare_walk(tree.get_root()) > 1;
      }
    });
    const auto& rules = quorvix::metrics::rules_for(lang);
    const double measure = best_seconds([&] {
      for (const std::string& source : corpus.sources) {
        const auto tree = quorvix::metrics::parse_source(lang, source);
        spaces += quorvix::metrics::measure_spaces(rules, tree.get_root(), source, "f").has_value();
      }
    });
    const double mb = static_cast<double>(corpus.bytes) / 1e6;
    std::printf("%-11s %7zu %9.1f %12.2f %17.2f %14.2f %8.0f%%\n", name_of(lang), corpus.sources.size(), mb,
                mb / parse, mb / walk, mb / measure, (measure - parse) / parse * 100);
    if (spaces == 0) std::printf("(no file measured)\n");
  }
}
