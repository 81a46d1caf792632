/*
 * Turns severities, module ids, metric labels and metric values into text for prompts and the
 * scorecard. Labels and number formats come from the level's attribute specs: a metric whose spec
 * asks for abbreviation is shown with K, M or G and one decimal from 1000 up, and every other
 * value is rounded to an integer. code_span wraps text in a backtick fence longer than any
 * backtick run inside it. An unknown severity word throws plugin_api::Error.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "quorvix/cli/prompt.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

const plugin_api::AttributeSpec* find_spec(const graph::LevelGraph& level, std::string_view key) {
  auto found = level.node_attributes.find(std::string(key));
  return found == level.node_attributes.end() ? nullptr : &found->second;
}

// Halves away from zero; out-of-range values saturate and an undefined value gives 0.
std::int64_t round_to_integer(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::round(value);
  // 2^63 is exactly representable as a double; anything at or above it cannot fit in int64_t.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // -2^63 itself fits, so only values below it saturate.
  if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// One decimal from the exact binary value, ties to even (the C library's rounding), "x.0" cut to "x".
std::string one_decimal(double value) {
  // "%.1f" of the largest double prints more than 300 digits, which fits in 400 bytes.
  char buffer[400];
  // A negative length, meaning an encoding error, yields an empty string.
  int length = std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  // "12.0" becomes "12", while "12.5" stays.
  if (text.size() >= 2 && text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

}  // namespace

Severity parse_severity(std::string_view word) {
  if (word == "info") return Severity::info;
  if (word == "warning") return Severity::warning;
  if (word == "auto") return Severity::automatic;
  throw plugin_api::Error(fmt::format("invalid --severity '{}': expected info, warning, or auto", word));
}

// The first invalid word throws, so no partial list is returned.
std::vector<Severity> parse_severities(const std::vector<std::string>& words) {
  std::vector<Severity> severities;
  for (const auto& word : words) severities.push_back(parse_severity(word));
  return severities;
}

std::string display_path(std::string_view id) {
  // An id of the form "{x}/rest" is shown as "rest": "{root}/src/a.c" gives "src/a.c"; a "{"
  // without a following "}/" keeps the whole id.
  std::size_t end = id.starts_with('{') ? id.find("}/", 1) : std::string_view::npos;
  return plugin_api::text::escape_name(end == std::string_view::npos ? id : id.substr(end + 2));
}

std::string code_span(std::string_view text) {
  std::size_t longest_run = 0;
  // Scans each run of backticks for the longest one: "a``b`" has a longest run of 2, so the fence
  // is three backticks.
  for (std::size_t at = text.find('`'); at != std::string_view::npos;) {
    std::size_t end = std::min(text.find_first_not_of('`', at), text.size());
    longest_run = std::max(longest_run, end - at);
    at = text.find('`', end);
  }
  std::string fence(longest_run + 1, '`');
  bool spaces_only = text.find_first_not_of(' ') == std::string_view::npos;
  // An empty text also counts as spaces only, so front() and back() are never called on it.
  bool stripped_space = !spaces_only && text.front() == ' ' && text.back() == ' ';
  // CommonMark strips one space from each end of a code span, so a text starting or ending with a
  // backtick, or wrapped in spaces, gets an extra space of padding inside the fence.
  bool padded = !text.empty() && (text.front() == '`' || text.back() == '`' || stripped_space);
  std::string_view pad = padded ? " " : "";
  return fmt::format("{0}{1}{2}{1}{0}", fence, pad, text);
}

std::string metric_label(const graph::LevelGraph& level, std::string_view key) {
  const auto* spec = find_spec(level, key);
  if (spec && spec->short_label) return *spec->short_label;
  if (spec && spec->label) return *spec->label;
  return std::string(key);
}

std::string format_metric_value(const graph::LevelGraph& level, std::string_view key, double value) {
  const auto* spec = find_spec(level, key);
  double magnitude = std::fabs(value);
  // The sign is kept and only the magnitude picks the unit: 1250000 gives "1.2M" (1.25 rounds to
  // even), while 999 stays "999".
  if (spec && spec->abbreviate.value_or(false) && magnitude >= 1000) {
    if (magnitude >= 1e9) return one_decimal(value / 1e9) + "G";
    if (magnitude >= 1e6) return one_decimal(value / 1e6) + "M";
    return one_decimal(value / 1000) + "K";
  }
  return std::to_string(round_to_integer(value));
}

}  // namespace quorvix::cli
