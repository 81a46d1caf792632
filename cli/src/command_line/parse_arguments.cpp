/*
 * Turns the process arguments, without the program name, into a ParseOutcome: either a text to
 * print with an exit status or a Cli record for check or report. dispatch handles help and version
 * and finds the subcommand; parse_command walks the rest against its table and checks each value;
 * check_record and report_record then copy the values into record fields. Every usage problem is
 * thrown as a UsageError and caught only in parse_arguments, which formats it and returns status
 * 2.
 */
#include "command_line/parse_arguments.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "command_line/command_table.hpp"
#include "command_line/help.hpp"
#include "quorvix/cli/number.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

struct UsageError {
  std::string message;
  std::string usage;
  std::string tip;
};

// Levenshtein distance with one rolling row: `diagonal` keeps the previous row's value at j-1
// before it is overwritten. e.g. `tpo` against `top` is 2.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The closest candidate when it is close enough to be a likely typo.
std::optional<std::string_view> closest(std::string_view typed, const std::vector<std::string_view>& candidates) {
  std::optional<std::string_view> best;
  // A candidate must be closer than max(2, length/3)+1 edits: at most 2 for `tpo`, at most 3 for a
  // 9-letter name. The comparison is strict, so the first of equal distance wins.
  std::size_t best_distance = std::max<std::size_t>(2, typed.size() / 3) + 1;
  for (auto candidate : candidates) {
    std::size_t distance = edit_distance(typed, candidate);
    if (distance < best_distance) best = candidate, best_distance = distance;
  }
  return best;
}

std::string option_display(const OptionSpec& option) {
  return option.value_name.empty() ? fmt::format("--{}", option.name)
                                   : fmt::format("--{} <{}>", option.name, option.value_name);
}

// The process arguments of one subcommand, checked against its table.
struct ParsedCommand {
  // Values by option name in command-line order; a flag stores an empty string each time it
  // appears. The keys view names in the static table.
  std::map<std::string_view, std::vector<std::string>> values;
  // At most one positional is accepted.
  std::optional<std::string> positional;
  bool help = false;
};

// The reason a count is refused, or nothing when it is valid.
std::optional<std::string> count_problem(std::string_view text, std::uint64_t max) {
  UnsignedParse count = parse_unsigned(text, max);
  if (!count.problem) return std::nullopt;
  // The parser's overflow message is replaced by the accepted range, e.g. `5000000000 is not in
  // 0..=4294967295` for a u32 option.
  if (std::string_view(count.problem) == "number too large to fit in target type") {
    return fmt::format("{} is not in 0..={}", text, max);
  }
  return count.problem;
}

void check_value(const OptionSpec& option, const std::string& value, const CommandSpec& command) {
  auto invalid = [&](const std::string& reason) {
    return UsageError{fmt::format("invalid value '{}' for '{}': {}", plugin_api::text::to_valid_utf8(value), option_display(option), reason),
                      command_usage(command), ""};
  };
  // A path may hold any bytes; every other value must be UTF-8, and messages show the value made
  // valid UTF-8.
  if (option.type != ValueType::path && !plugin_api::text::is_valid_utf8(value)) throw invalid("invalid UTF-8 was detected");
  std::optional<std::string> problem;
  if (option.type == ValueType::u32) problem = count_problem(value, 0xFFFFFFFFu);
  if (option.type == ValueType::count) problem = count_problem(value, ~std::uint64_t{0});
  if (problem) throw invalid(*problem);
  // Only output_format values are checked against possible_values.
  if (option.type == ValueType::output_format &&
      std::find(option.possible_values.begin(), option.possible_values.end(), value) == option.possible_values.end()) {
    throw UsageError{fmt::format("invalid value '{}' for '{}'\n  [possible values: {}]", plugin_api::text::to_valid_utf8(value),
                                 option_display(option), fmt::join(option.possible_values, ", ")),
                     command_usage(command), ""};
  }
}

// Scans from index `first`; options and the one positional may come in any order.
ParsedCommand parse_command(const CommandSpec& command, const std::vector<std::string>& args, std::size_t first) {
  ParsedCommand parsed;
  bool options_ended = false;
  auto usage_error = [&](std::string message, std::string tip = "") {
    return UsageError{std::move(message), command_usage(command), std::move(tip)};
  };
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After `--`, and for a lone `-`, an argument is positional.
    bool looks_like_option = !options_ended && arg.size() > 1 && arg.front() == '-';
    if (!looks_like_option) {
      if (parsed.positional) {
        throw usage_error(fmt::format("unexpected argument '{}' found", plugin_api::text::to_valid_utf8(arg)));
      }
      parsed.positional = arg;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Help returns at once, so arguments after it are not parsed.
    if (arg == "-h" || arg == "--help") {
      parsed.help = true;
      return parsed;
    }
    // One or two dashes are stripped; the name ends at the first `=`.
    std::string_view body = std::string_view(arg).substr(arg.rfind("--", 0) == 0 ? 2 : 1);
    auto eq = body.find('=');
    std::string_view name = body.substr(0, eq);
    // Only double-dash forms are looked up, so `-x` always fails, with a suggestion drawn from the
    // long names.
    const OptionSpec* option = arg.rfind("--", 0) == 0 ? command.find(name) : nullptr;
    if (!option) {
      std::vector<std::string_view> names;
      for (const auto& known : command.options) names.push_back(known.name);
      auto suggestion = closest(name, names);
      throw usage_error(fmt::format("unexpected argument '{}' found", plugin_api::text::to_valid_utf8(arg)),
                        suggestion ? fmt::format("a similar argument exists: '--{}'", *suggestion) : "");
    }
    std::string value;
    if (option->type == ValueType::flag) {
      if (eq != std::string_view::npos) {
        throw usage_error(fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                      plugin_api::text::to_valid_utf8(body.substr(eq + 1)), option_display(*option)));
      }
    } else if (eq != std::string_view::npos) {
      // `--name=` gives an empty value, which still faces the type check.
      value = std::string(body.substr(eq + 1));
    } else {
      // "-" alone is a value (standard output); anything else that starts with "-" is not.
      bool next_is_value = i + 1 < args.size() && !(args[i + 1].size() > 1 && args[i + 1].front() == '-');
      if (!next_is_value) {
        throw usage_error(fmt::format("a value is required for '{}' but none was supplied", option_display(*option)));
      }
      // Advancing i consumes the value, so it is not seen again as a positional.
      value = args[++i];
    }
    auto& values = parsed.values[option->name];
    // A second use of a non-repeatable option is refused before its value is checked.
    if (!option->repeatable && !values.empty()) {
      throw usage_error(fmt::format("the argument '{}' cannot be used multiple times", option_display(*option)));
    }
    if (option->type != ValueType::flag) check_value(*option, value, command);
    values.push_back(std::move(value));
  }
  return parsed;
}

// Turns checked option values into the fields of the records.
class Fields {
 public:
  explicit Fields(ParsedCommand& parsed) : parsed_(parsed) {}

  std::vector<std::string> list(std::string_view name) const { return take(name); }
  std::optional<std::string> text(std::string_view name) const {
    auto values = take(name);
    // A non-repeatable option has at most one value, so the first is the only one.
    return values.empty() ? std::nullopt : std::optional(values.front());
  }
  bool flag(std::string_view name) const { return !take(name).empty(); }
  template <typename Number>
  std::optional<Number> number(std::string_view name) const {
    // The value was checked against its type while parsing.
    auto value = text(name);
    if (!value) return std::nullopt;
    // Parsed with the widest bound, then narrowed; git.dirty-files was already bounded to 32 bits,
    // so its cast to uint32_t keeps the value.
    return static_cast<Number>(parse_unsigned(*value, ~std::uint64_t{0}).value);
  }

 private:
  std::vector<std::string> take(std::string_view name) const {
    auto found = parsed_.values.find(name);
    return found == parsed_.values.end() ? std::vector<std::string>{} : found->second;
  }
  ParsedCommand& parsed_;
};

// The shared options fill the same AnalyzeArgs for both subcommands.
AnalyzeArgs analyze_args(const ParsedCommand& parsed, const Fields& fields) {
  AnalyzeArgs args;
  // Without a positional, input keeps its default in AnalyzeArgs.
  if (parsed.positional) args.input = *parsed.positional;
  args.plugin = fields.text("plugin");
  args.config = fields.list("config");
  args.ignore_paths = fields.list("ignore");
  args.git_branch = fields.text("git.branch");
  args.git_commit = fields.text("git.commit");
  args.git_dirty_files = fields.number<std::uint32_t>("git.dirty-files");
  args.git_origin = fields.text("git.origin");
  return args;
}

std::optional<std::filesystem::path> optional_path(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return std::filesystem::path(*text);
}

Check check_record(ParsedCommand& parsed) {
  Fields fields(parsed);
  Check check;
  check.analyze = analyze_args(parsed, fields);
  check.cycle_rules = fields.list("cycle-rule");
  check.thresholds = fields.list("threshold");
  check.baseline = optional_path(fields.text("baseline"));
  // Every listed value other than json, github and sarif maps to human; without the option the
  // record's own default stays.
  if (auto format = fields.text("output-format")) {
    check.output_format = *format == "json"     ? OutputFormat::json
                          : *format == "github" ? OutputFormat::github
                          : *format == "sarif"  ? OutputFormat::sarif
                                                : OutputFormat::human;
  }
  check.top = fields.number<std::size_t>("top");
  check.exit_zero = fields.flag("exit-zero");
  check.suggest_config = fields.flag("suggest-config");
  return check;
}

Report report_record(ParsedCommand& parsed) {
  Fields fields(parsed);
  Report report;
  report.analyze = analyze_args(parsed, fields);
  report.baseline = optional_path(fields.text("baseline"));
  report.output_json = fields.flag("output.json");
  report.output_html = fields.flag("output.html");
  report.output_json_path = fields.text("output.json.path");
  report.output_html_path = fields.text("output.html.path");
  report.output_prompt = fields.flag("output.prompt");
  report.output_scorecard = fields.flag("output.scorecard");
  report.output_prompt_path = fields.text("output.prompt.path");
  report.output_scorecard_path = fields.text("output.scorecard.path");
  report.preset = fields.text("preset");
  report.severity = fields.list("severity");
  report.top = fields.number<std::size_t>("top");
  report.index = fields.number<std::size_t>("index");
  return report;
}

const CommandSpec* find_command(std::string_view name) {
  for (const auto& command : subcommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

ParseOutcome print(std::string text, int status) {
  ParseOutcome outcome;
  outcome.exit_status = status;
  (status == 0 ? outcome.standard_output : outcome.standard_error) = std::move(text);
  return outcome;
}

UsageError unknown_command(const std::string& name) {
  // help is a subcommand but not in the table, so it is added to the suggestions by hand.
  std::vector<std::string_view> names = {"check", "report", "help"};
  auto suggestion = closest(name, names);
  return UsageError{fmt::format("unrecognized subcommand '{}'", plugin_api::text::to_valid_utf8(name)), top_level_usage(),
                    suggestion ? fmt::format("a similar subcommand exists: '{}'", *suggestion) : ""};
}

ParseOutcome dispatch(const std::vector<std::string>& args) {
  // No arguments at all print the top-level help as an error, with status 2.
  if (args.empty()) return print(top_level_help(), 2);
  const std::string& first = args.front();
  if (first == "-h" || first == "--help") return print(top_level_help(), 0);
  if (first == "-V" || first == "--version") return print(fmt::format("{} {}\n", program_name, program_version), 0);
  if (first == "help") {
    // `help` alone or `help help` prints the top-level help, `help X` prints X's help, and
    // anything after that is ignored.
    if (args.size() == 1 || args[1] == "help") return print(top_level_help(), 0);
    const CommandSpec* command = find_command(args[1]);
    if (!command) throw unknown_command(args[1]);
    return print(command_help(*command), 0);
  }
  // Any other leading option, e.g. `-v`, is an error before a subcommand is looked up.
  if (first.size() > 1 && first.front() == '-') {
    throw UsageError{fmt::format("unexpected argument '{}' found", plugin_api::text::to_valid_utf8(first)), top_level_usage(), ""};
  }
  const CommandSpec* command = find_command(first);
  if (!command) throw unknown_command(first);
  // Parsing starts at index 1, just past the subcommand name.
  ParsedCommand parsed = parse_command(*command, args, 1);
  if (parsed.help) return print(command_help(*command), 0);
  ParseOutcome outcome;
  // The table holds only check and report, so any other name found here is report.
  outcome.cli = Cli{command->name == "check" ? std::variant<Check, Report>(check_record(parsed))
                                             : std::variant<Check, Report>(report_record(parsed))};
  return outcome;
}

}  // namespace

ParseOutcome parse_arguments(const std::vector<std::string>& args) {
  // Only UsageError is caught; any other exception leaves this function.
  try {
    return dispatch(args);
  } catch (const UsageError& error) {
    // The text is `error: message`, an optional `  tip:` line, the usage line and a pointer to
    // --help, each block followed by a blank line.
    std::string text = fmt::format("error: {}\n\n", error.message);
    if (!error.tip.empty()) text += fmt::format("  tip: {}\n\n", error.tip);
    text += fmt::format("{}\n\nFor more information, try '--help'.\n", error.usage);
    return print(std::move(text), 2);
  }
}

}  // namespace quorvix::cli
