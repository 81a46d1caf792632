/*
 * Applies command-line settings on top of a Config that has already been loaded. Each helper
 * either parses one value or sets one field, and throws plugin_api::Error on text it does not
 * accept. apply_overrides runs the layers in a fixed order: inline key=value items first, then
 * ignore globs, then cycle rules, then thresholds. A later layer overwrites an earlier one for the
 * same field, and ignore paths are appended rather than replaced.
 */
#include "config/overrides.hpp"

#include <fmt/format.h>

#include "quorvix/cli/config_load.hpp"
#include "quorvix/cli/number.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

using plugin_api::Error;

// Matching is exact and case-sensitive, so "ON" or "1" throws.
bool parse_on_off(std::string_view text) {
  if (text == "on" || text == "true") return true;
  if (text == "off" || text == "false") return false;
  throw Error(fmt::format("expected on|off, got {}", text));
}

// "on" gives a budget that allows zero cycles, not an unlimited one, and "off" turns the rule off.
// Any other text must be a count that fits a std::uint32_t, for example "3" becomes allow(3).
// parse_unsigned reports failure in `problem` instead of throwing, and the context names the
// accepted forms.
CycleBudget parse_cycle_rule(std::string_view text) {
  if (text == "on" || text == "true") return CycleBudget::allow(0);
  if (text == "off" || text == "false") return CycleBudget::off();
  UnsignedParse count = parse_unsigned(text, 0xFFFFFFFF);
  if (count.problem) {
    throw Error(count.problem).context(
        fmt::format("cycle rule must be on|off or a non-negative integer, got {}", text));
  }
  return CycleBudget::allow(static_cast<std::uint32_t>(count.value));
}

// Needs exactly one dot: "file.loc" gives {"file", "loc"}, while "loc" and "file.x.loc" throw. A
// part left empty, as in ".loc", passes here and is then rejected by set_metric_threshold's scope
// check.
std::pair<std::string, std::string> parse_threshold_key(std::string_view key) {
  auto dot = key.find('.');
  if (dot == std::string_view::npos || key.find('.', dot + 1) != std::string_view::npos) {
    throw Error(fmt::format("threshold must be file.METRIC, got: {}", key));
  }
  return {std::string(key.substr(0, dot)), std::string(key.substr(dot + 1))};
}

void set_metric_threshold(MetricThresholds& limits, std::string_view scope, std::string_view metric, double value) {
  if (scope != "file") throw Error(fmt::format("unknown threshold scope {}; the only scope is `file`", scope));
  // A pointer to the chosen optional lets one assignment serve all six metrics. An unknown name
  // leaves `limits` untouched, and a known one replaces any earlier limit.
  std::optional<double>* field = metric == "hk"           ? &limits.hk
                                 : metric == "cyclomatic" ? &limits.cyclomatic
                                 : metric == "cognitive"  ? &limits.cognitive
                                 : metric == "fan_in"     ? &limits.fan_in
                                 : metric == "fan_out"    ? &limits.fan_out
                                 : metric == "loc"        ? &limits.loc
                                                          : nullptr;
  if (!field) throw Error(fmt::format("unknown metric {}; expected hk|cyclomatic|cognitive|fan_in|fan_out|loc", metric));
  *field = value;
}

namespace {

// Returns a reference so that callers can assign the parsed budget straight into the config.
CycleBudget& cycle_rule_of_kind(Config& config, std::string_view kind) {
  if (kind == "mutual") return config.rules.cycles.mutual;
  if (kind == "chain") return config.rules.cycles.chain;
  throw Error(fmt::format("unknown cycle kind {}; expected mutual|chain", kind));
}

// The key is the text before the first '=' and the value is everything after it, so "plugin=a=b"
// sets plugin to "a=b". Exact keys are tested before the two prefix families.
void apply_inline(Config& config, const std::string& item) {
  auto eq = item.find('=');
  std::string_view key = std::string_view(item).substr(0, eq);
  std::string_view value = std::string_view(item).substr(eq + 1);
  constexpr std::string_view cycles_prefix = "rules.cycles.";
  constexpr std::string_view thresholds_prefix = "rules.thresholds.";
  if (key == "plugin") {
    config.plugin = std::string(value);
  } else if (key == "ignore.paths") {
    std::size_t start = 0;
    while (true) {
      auto comma = value.find(',', start);
      // "a, b" adds "a" and "b". When no comma remains, comma - start wraps to a huge count and
      // substr takes the rest. Pieces are appended after any paths from the file.
      config.ignore.paths.emplace_back(plugin_api::text::trim_unicode_space(value.substr(start, comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  } else if (key == "ignore.tests" || key == "ignore.test_modules") {
    config.ignore.tests = parse_on_off(value);
  } else if (key == "ignore.dev_only_crates") {
    config.ignore.dev_only_crates = parse_on_off(value);
  } else if (key == "output.json.enabled") {
    config.output.json.enabled = parse_on_off(value);
  } else if (key == "output.html.enabled") {
    config.output.html.enabled = parse_on_off(value);
  } else if (key == "output.json.path" || key == "output.html.path") {
    // path_given_inline records that this path came from the command line and not from a file.
    OutputArtifact& artifact = key == "output.json.path" ? config.output.json : config.output.html;
    artifact.path = std::string(value);
    artifact.path_given_inline = true;
  } else if (key.substr(0, cycles_prefix.size()) == cycles_prefix) {
    // The value is parsed before the kind is looked up, so a bad value is reported ahead of an
    // unknown kind such as in "rules.cycles.loop=x".
    CycleBudget budget = parse_cycle_rule(value);
    cycle_rule_of_kind(config, key.substr(cycles_prefix.size())) = budget;
  } else if (key.substr(0, thresholds_prefix.size()) == thresholds_prefix) {
    // "rules.thresholds.file.loc=500" gives scope "file", metric "loc" and 500. A number error
    // gets context naming the whole item.
    auto [scope, metric] = parse_threshold_key(key.substr(thresholds_prefix.size()));
    double limit = plugin_api::with_context(fmt::format("in --config {}", item), [&] { return parse_number(value); });
    set_metric_threshold(config.rules.thresholds.file, scope, metric, limit);
  } else {
    throw Error(fmt::format("unknown config key {}", key));
  }
}

// The returned views point into `item`, so they are valid only while `item` lives.
std::pair<std::string_view, std::string_view> split_item(std::string_view option, std::string_view item) {
  auto eq = item.find('=');
  if (eq == std::string_view::npos) throw Error(fmt::format("--{} must be key=value, got: {}", option, item));
  return {item.substr(0, eq), item.substr(eq + 1)};
}

}  // namespace

void apply_overrides(Config& config, const std::vector<std::string>& inline_overrides,
                     const std::vector<std::string>& ignore_globs, const std::vector<std::string>& cycle_rules,
                     const std::vector<std::string>& thresholds) {
  // Inline items run first, so a --cycle-rule or --threshold for the same field overrides them.
  for (const auto& item : inline_overrides) apply_inline(config, item);
  config.ignore.paths.insert(config.ignore.paths.end(), ignore_globs.begin(), ignore_globs.end());
  for (const auto& item : cycle_rules) {
    auto [kind, value] = split_item("cycle-rule", item);
    CycleBudget budget = parse_cycle_rule(value);
    cycle_rule_of_kind(config, kind) = budget;
  }
  for (const auto& item : thresholds) {
    auto [key, value] = split_item("threshold", item);
    // A lambda may not capture a structured binding in clang 14, so the text is named first.
    std::string_view number_text = value;
    // The number is parsed before the key is split, so an item with both a bad number and a bad
    // key reports the number.
    double limit = plugin_api::with_context(fmt::format("in --threshold {}", item), [&] { return parse_number(number_text); });
    auto [scope, metric] = parse_threshold_key(key);
    set_metric_threshold(config.rules.thresholds.file, scope, metric, limit);
  }
}

}  // namespace quorvix::cli
