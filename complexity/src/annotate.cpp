#include "quorvix/complexity/annotate.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "quorvix/graph/attrs.hpp"
#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/spaces.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::complexity {

namespace {

using metrics::LANG;

// The text after the last dot of the last path component; a name whose only dot leads it has none.
std::optional<std::string_view> extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

void write_metrics(plugin_api::AttrMap& attributes, const metrics::MetricSpace& unit, double tloc) {
  const metrics::CodeMetrics& m = unit.metrics;
  set_metric(attributes, "cyclomatic", m.cyclomatic.sum);
  set_metric(attributes, "cognitive", static_cast<double>(m.cognitive.structural_sum));
  set_metric(attributes, "exits", static_cast<double>(m.exits.sum));
  const std::uint64_t args = m.args.function_args_sum != 0 ? m.args.function_args_sum : m.args.closure_args_sum;
  set_metric(attributes, "args", static_cast<double>(args));
  set_metric(attributes, "closures", static_cast<double>(m.functions.closures_sum));

  const double volume = m.mi.volume;
  const double cyclomatic = m.mi.cyclomatic;
  const double span = m.mi.span;
  const double mi = ((std::log(volume) * -5.2) + 171 - (cyclomatic * 0.23)) + (std::log(span) * -16.2);
  const double mi_sei = ((std::log2(volume) * -5.2) + 171 - (cyclomatic * 0.23)) + (std::log2(span) * -16.2) +
                        std::sin(std::sqrt(m.mi.comment_ratio * 2.4)) * 50;
  set_metric(attributes, "mi", mi);
  set_metric(attributes, "mi_sei", mi_sei);

  const auto code_rows = static_cast<double>(m.loc.code_row_count());
  if (code_rows != 0) {
    const auto only_comments = static_cast<double>(m.loc.only_comment_lines);
    set_metric(attributes, "sloc", code_rows);
    set_metric(attributes, "lloc", static_cast<double>(m.loc.logical_lines));
    set_metric(attributes, "cloc", static_cast<double>(m.loc.comment_lines()));
    set_metric(attributes, "blank", span - code_rows - only_comments);
  }

  set_metric(attributes, "tloc", tloc);

  if (volume > 0) {
    const metrics::HalsteadCounts& h = m.halstead;
    const auto n1 = static_cast<double>(h.distinct_operators);
    const auto n2 = static_cast<double>(h.distinct_operands);
    const double effort = ((n1 * 0.5) * static_cast<double>(h.operands) / n2) * volume;
    set_metric(attributes, "length", m.mi.length);
    set_metric(attributes, "vocabulary", m.mi.vocabulary);
    set_metric(attributes, "volume", volume);
    set_metric(attributes, "effort", effort);
    set_metric(attributes, "time", effort / 18);
    set_metric(attributes, "bugs", std::pow(effort, 0.6666666666666666) / 3000);
  }
}

}  // namespace

void set_metric(plugin_api::AttrMap& attributes, const std::string& key, double value) {
  plugin_api::AttrValue stored = graph::num_attr(value);
  const std::int64_t* integer = std::get_if<std::int64_t>(&stored);
  const double* real = std::get_if<double>(&stored);
  if ((integer != nullptr && *integer == 0) || (real != nullptr && *real == 0.0)) {
    attributes.erase(key);
  } else {
    attributes[key] = std::move(stored);
  }
}

std::size_t annotate(std::vector<plugin_api::Node>& nodes, const plugin_api::FilePaths& paths) {
  std::size_t annotated = 0;
  for (plugin_api::Node& node : nodes) {
    if (node.kind != "file") continue;
    const auto known = paths.find(node.id);
    const std::filesystem::path file = known != paths.end() ? known->second : std::filesystem::path(node.id);
    const std::optional<std::string_view> extension = extension_of(file.native());
    if (!extension || !plugin_api::text::is_valid_utf8(*extension)) continue;
    const std::optional<LANG> language = metrics::language_for_extension(*extension);
    if (!language) continue;
    const std::optional<std::string> source = plugin_api::read_file_if_regular(file, plugin_api::kSourceFileLimit);
    if (!source) continue;

    const metrics::Tree tree = metrics::parse_source(*language, *source);
    const std::optional<metrics::MetricSpace> unit =
        metrics::measure_spaces(metrics::rules_for(*language), tree.get_root(), *source, file.native());
    if (!unit) continue;
    write_metrics(node.attributes, *unit, 0);
    ++annotated;
  }
  return annotated;
}

}  // namespace quorvix::complexity
