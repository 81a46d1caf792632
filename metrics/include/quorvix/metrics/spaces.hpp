#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/metrics/metrics/cognitive.hpp"
#include "quorvix/metrics/metrics/cyclomatic.hpp"
#include "quorvix/metrics/metrics/exit.hpp"
#include "quorvix/metrics/metrics/functions.hpp"
#include "quorvix/metrics/metrics/halstead.hpp"
#include "quorvix/metrics/metrics/loc.hpp"
#include "quorvix/metrics/left_out_lines.hpp"
#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

// What the maintainability index is computed from.
struct MaintainabilityInputs {
  double length = 0;
  double vocabulary = 0;
  double volume = 0;
  double cyclomatic = 0;  // summed
  double span = 0;        // S
  double comment_ratio = 0;
};

// The statistics of one space: own values from the nodes whose innermost space it is, sums
// over it and every space nested in it.
struct CodeMetrics {
  Stats loc;
  CognitiveStats cognitive;
  CyclomaticStats cyclomatic;
  ExitStats exits;
  ArgCountStats args;
  FunctionCountStats functions;
  HalsteadCounts halstead;
  MaintainabilityInputs mi;
};

struct MetricSpace {
  CodeMetrics metrics;
  std::vector<MetricSpace> spaces;  // children, in closing order
  std::optional<std::string> name;
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  MetricSpaceKind kind = MetricSpaceKind::None;

  MetricSpace() = default;
  MetricSpace(MetricSpace&&) noexcept = default;
  MetricSpace& operator=(MetricSpace&&) noexcept = default;
  MetricSpace(const MetricSpace&) = delete;
  MetricSpace& operator=(const MetricSpace&) = delete;
  // Spaces nest as deep as the source does; tearing them down must not recurse that deep.
  ~MetricSpace();
};

class LanguageRules;

// One walk over the tree: the file's root space, or nothing when no node opened a space. The
// lines of `left_out` are measured as if `source` had never held them.
std::optional<MetricSpace> measure_spaces(const LanguageRules& rules, TSNode root, std::string_view source,
                                          std::string_view path, LeftOutLines left_out = {});

}  // namespace quorvix::metrics
