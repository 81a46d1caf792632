/*
 * Builds the suggested configuration printed after the human output: today's cycle count per kind
 * and the worst value of each metric over the internal nodes of the "files" level, written as TOML
 * blocks. suggested_thresholds scans that level once per metric and rounds each maximum.
 * print_suggested_config writes the cycle table and leaves out the threshold table when no node is
 * internal or no metric has a nonzero maximum.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "check/formats.hpp"
#include "quorvix/cli/prompt.hpp"

namespace quorvix::cli {

namespace {

constexpr std::array<std::string_view, 6> kSuggestedMetrics = {"cyclomatic", "cognitive", "hk",
                                                               "fan_in",     "fan_out",   "loc"};

// Half away from zero, clamped into the unsigned 64-bit range.
std::uint64_t rounded_count(double value) {
  double rounded = std::round(value);
  // The negated test also sends NaN to 0, which a plain "rounded <= 0" would let through to the
  // cast.
  if (!(rounded > 0)) return 0;
  // The literal is 2^64. Doubles at or above it do not fit in uint64_t, so they saturate to the
  // maximum.
  if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

// 12346 -> "12_346".
std::string grouped_digits(std::uint64_t number) {
  std::string digits = std::to_string(number);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of three.
    // For "12346" that is before index 2, giving "12_346".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '_';
    out += digits[i];
  }
  return out;
}

std::string cycle_line(std::string_view kind, const CycleBudget& rule, const graph::LevelGraph& level) {
  std::size_t count = 0;
  for (const auto& group : level.cycles) count += group.kind == kind ? 1 : 0;
  // A kind that is turned off prints false instead of its count.
  return fmt::format("{:<12}= {}\n", kind, rule.on ? std::to_string(count) : "false");
}

}  // namespace

std::vector<std::pair<std::string_view, std::uint64_t>> suggested_thresholds(const graph::LevelGraph& level) {
  std::vector<std::pair<std::string_view, std::uint64_t>> out;
  for (std::string_view key : kSuggestedMetrics) {
    double maximum = 0;
    for (const auto& node : level.nodes) {
      if (!is_internal_node(node)) continue;
      double value = metric_value(node, key);
      // NaN values are skipped, and because the maximum starts at 0, negative values never raise
      // it.
      if (!std::isnan(value) && value > maximum) maximum = value;
    }
    if (std::uint64_t limit = rounded_count(maximum); limit != 0) out.emplace_back(key, limit);
  }
  return out;
}

void print_suggested_config(std::string& out, const CycleRules& cycles,
                            const std::map<std::string, graph::LevelGraph>& graphs) {
  auto found = graphs.find("files");
  if (found == graphs.end()) return;
  const graph::LevelGraph& level = found->second;
  out += "\nCurrent config — copy the blocks below into quorvix.toml:\n\n";
  out += "# cycles: max allowed count per kind (today's count — raise only to allow more; false = off)\n";
  out += "[rules.cycles]\n";
  out += cycle_line("mutual", cycles.mutual, level);
  out += cycle_line("chain", cycles.chain, level);
  out += "\n# thresholds: the worst single file (max) per metric\n";
  if (std::none_of(level.nodes.begin(), level.nodes.end(), is_internal_node)) return;
  auto thresholds = suggested_thresholds(level);
  if (thresholds.empty()) return;
  out += "\n[rules.thresholds.file]\n";
  for (const auto& [key, limit] : thresholds) out += fmt::format("{:<12}= {}\n", key, grouped_digits(limit));
}

}  // namespace quorvix::cli
