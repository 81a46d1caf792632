#include "quorvix/complexity/annotate.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include <tree_sitter/api.h>

#include "quorvix/graph/attrs.hpp"
#include "quorvix/metrics/langs.hpp"
#include "quorvix/metrics/spaces.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "test_item_rows.hpp"
#include "quorvix/workers/in_order.hpp"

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

void write_metrics(plugin_api::AttrMap& attributes, const metrics::CodeMetrics& m, double tloc) {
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

struct SharedParses::Measured {
  metrics::CodeMetrics metrics;
  std::int64_t tloc = 0;
};

SharedParses::SharedParses() = default;
SharedParses::~SharedParses() = default;

namespace {

// The file a node's metrics are read from: its real path, else its id.
std::filesystem::path file_of(const plugin_api::Node& node, const plugin_api::FilePaths& paths) {
  const auto known = paths.find(node.id);
  return known != paths.end() ? known->second : std::filesystem::path(node.id);
}

std::optional<LANG> language_of(const std::filesystem::path& file) {
  const std::optional<std::string_view> extension = extension_of(file.native());
  if (!extension || !plugin_api::text::is_valid_utf8(*extension)) return std::nullopt;
  return metrics::language_for_extension(*extension);
}

}  // namespace

void SharedParses::measure(const plugin_api::ParsedFile& parsed) {
  const std::optional<LANG> language = language_of(parsed.file);
  if (!language || metrics::get_ts_language(*language) != ts_tree_language(parsed.tree)) return;
  // A Rust file's test items are measured away, unless the text may not be Rust. A mended tree
  // finds them as well as the file's own, since mending keeps every line.
  const RowSpans test_rows = *language == LANG::Rust && !parsed.doubtful_syntax
                                 ? test_item_rows(ts_tree_root_node(parsed.tree), parsed.bytes)
                                 : RowSpans();
  // The metrics count the grammar's own reading of the text they measure. A mended tree reads
  // other text, so only the file's own tree can measure it as it is, or spare the lines that
  // test items leave alone a second parse.
  const TSTree* own_tree = parsed.mended ? parsed.own_tree : parsed.tree;
  // Test items that are whole entries of item lists need no parse without them at all.
  std::optional<metrics::LeftOutLines> test_lines;
  if (!test_rows.empty() && !parsed.mended) {
    test_lines = test_item_lines(ts_tree_root_node(own_tree), parsed.bytes, test_rows);
  }
  StrippedSource stripped;
  std::string_view text = parsed.bytes;
  if (test_lines) {
    stripped.tloc = test_lines->line_count();
  } else if (!test_rows.empty()) {
    stripped = without_rows(parsed.bytes, test_rows);
    text = stripped.text;
  }
  std::optional<metrics::Tree> reparsed;
  if (own_tree == nullptr || (parsed.mended && !test_rows.empty())) {
    reparsed.emplace(metrics::parse_source(*language, text));
  } else if (!test_rows.empty() && !test_lines) {
    reparsed.emplace(metrics::reparse_source(*language, own_tree, parsed.bytes, text));
  }
  const TSNode root = reparsed ? reparsed->get_root() : ts_tree_root_node(own_tree);
  const std::optional<metrics::MetricSpace> unit =
      metrics::measure_spaces(metrics::rules_for(*language), root, text, parsed.file.native(),
                              std::move(test_lines).value_or(metrics::LeftOutLines()));
  std::unique_ptr<const Measured> measured;
  if (unit) measured.reset(new Measured{unit->metrics, stripped.tloc});
  const std::lock_guard lock(mutex_);
  measured_.insert_or_assign(parsed.file.native(), std::move(measured));
}

namespace {

// Measures one file node; false when it is not a readable source file that opens a space.
bool annotate_file(plugin_api::Node& node, const plugin_api::FilePaths& paths) {
  const std::filesystem::path file = file_of(node, paths);
  const std::optional<LANG> language = language_of(file);
  if (!language) return false;
  std::optional<std::string> read = plugin_api::read_file_if_regular(file, plugin_api::kSourceFileLimit);
  if (!read) return false;
  StrippedSource source{std::move(*read), 0};
  if (*language == LANG::Rust) source = strip_test_items(std::move(source.text));

  const metrics::Tree tree = metrics::parse_source(*language, source.text);
  const std::optional<metrics::MetricSpace> unit =
      metrics::measure_spaces(metrics::rules_for(*language), tree.get_root(), source.text, file.native());
  if (!unit) return false;
  write_metrics(node.attributes, unit->metrics, static_cast<double>(source.tloc));
  return true;
}

}  // namespace

std::size_t annotate(std::vector<plugin_api::Node>& nodes, const plugin_api::FilePaths& paths,
                     const SharedParses& shared) {
  std::vector<plugin_api::Node*> files;
  for (plugin_api::Node& node : nodes) {
    if (node.kind == "file") files.push_back(&node);
  }
  // Each worker writes only its own node.
  std::size_t annotated = 0;
  workers::map_in_order(
      files.size(),
      [&](std::size_t i) {
        const auto measured = shared.measured_.find(file_of(*files[i], paths).native());
        if (measured == shared.measured_.end()) return annotate_file(*files[i], paths);
        if (!measured->second) return false;
        write_metrics(files[i]->attributes, measured->second->metrics, static_cast<double>(measured->second->tloc));
        return true;
      },
      [&](std::size_t, bool measured) { annotated += measured ? 1 : 0; });
  return annotated;
}

}  // namespace quorvix::complexity
