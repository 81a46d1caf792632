/*
 * Declares the option tables of the two subcommands, check and report, which both the parser and
 * the help printer read. Each subcommand starts from the shared analysis options and appends its
 * own, so help lists the shared ones first. subcommands() builds the table once and returns a
 * reference that lives for the process, which the OptionSpec pointers returned by find() and the
 * option-name keys kept by the parser rely on.
 */
#include "command_line/command_table.hpp"

namespace quorvix::cli {

// Linear search by exact name without the leading dashes; null when absent, which the parser
// reports as an unexpected argument.
const OptionSpec* CommandSpec::find(std::string_view option_name) const {
  for (const auto& option : options) {
    if (option.name == option_name) return &option;
  }
  return nullptr;
}

namespace {

// The same positional serves both subcommands and defaults to the current directory.
constexpr PositionalSpec input_argument{
    "INPUT",
    "Input: a directory (source tree → analyze) or a `.json`/`.html` snapshot (read, no analysis). Default: "
    "current directory",
    "."};

// Fields follow OptionSpec order: name, value name, type, repeatable, help, default, possible
// values. Of these only config and ignore are repeatable, and git.dirty-files is the only one
// parsed as a 32-bit number.
std::vector<OptionSpec> shared_options() {
  return {
      {"plugin", "PLUGIN", ValueType::text, false,
       "Plugin: rust | python | javascript | typescript | auto. Default: auto (detect by markers). Only applies "
       "when the input is a directory",
       "", {}},
      {"config", "PATH | KEY=VALUE", ValueType::text, true,
       "Config file path, or inline `KEY=VALUE` override (repeatable; inline wins)", "", {}},
      {"ignore", "GLOB", ValueType::text, true,
       "Ignore paths matching these globs (repeatable). Merged with config file. Only applies when the input is a "
       "directory",
       "", {}},
      {"git.branch", "NAME", ValueType::text, false,
       "Override the snapshot's git branch instead of reading it from `git`. Useful in CI, where a detached "
       "checkout reports the branch as `HEAD` (map a clean value, e.g. `--git.branch=\"$CI_COMMIT_REF_NAME\"`)",
       "", {}},
      {"git.commit", "HASH", ValueType::text, false,
       "Override the snapshot's git commit hash (e.g. `--git.commit=\"$CI_COMMIT_SHA\"`)", "", {}},
      {"git.dirty-files", "N", ValueType::u32, false,
       "Override the dirty-file count (e.g. `--git.dirty-files=0` to ignore the untracked files a CI job creates "
       "before the analysis runs)",
       "", {}},
      {"git.origin", "URL", ValueType::text, false,
       "Override the remote origin URL used for source links (e.g. `--git.origin=\"$CI_PROJECT_URL\"`, avoiding a "
       "token-bearing clone URL)",
       "", {}},
  };
}

// cycle-rule and threshold stay text here and may repeat; top is a count checked against the full
// 64-bit range. output-format is the one option with listed values and a default shown in help.
CommandSpec check_command() {
  CommandSpec command{"check",
                      "Lint: evaluate rules (and, with --baseline, regressions); exit non-zero on violation",
                      input_argument, shared_options()};
  std::vector<OptionSpec> own = {
      {"cycle-rule", "KIND=on|off|N", ValueType::text, true,
       "Cycle check: KIND=on|off|N. on = any cycle fails; off = ignored; N = allow up to N cycles of that kind "
       "(e.g. chain=7 forbids a new one)",
       "", {}},
      {"threshold", "file.METRIC=N", ValueType::text, true,
       "Metric threshold: file.METRIC=N. N accepts `_` separators and K/M/G suffixes (e.g. file.cognitive=25, "
       "file.hk=5M, file.loc=1_500)",
       "", {}},
      {"baseline", "SNAPSHOT", ValueType::path, false,
       "Baseline snapshot (`.json`/`.html`). Switches the gate to relative mode: fail only on regressions (new "
       "violations) against the baseline, not on pre-existing ones",
       "", {}},
      {"output-format", "OUTPUT_FORMAT", ValueType::output_format, false, "Diagnostics format", "human",
       {"human", "json", "github", "sarif"}},
      {"top", "TOP", ValueType::count, false,
       "Report only the N worst violations (ranked worst-first). Does not change the exit code", "", {}},
      {"exit-zero", "", ValueType::flag, false, "Exit 0 even when violations are found (collect-only mode)", "", {}},
      {"suggest-config", "", ValueType::flag, false,
       "Also print the project's current values as a ready-to-paste quorvix.toml baseline (cycle counts + "
       "per-file thresholds)",
       "", {}},
  };
  // Own options go after the shared ones, which fixes their order in help.
  command.options.insert(command.options.end(), own.begin(), own.end());
  return command;
}

// report reuses the names baseline and top with its own help; each CommandSpec holds its own copy,
// so find() returns the one for that command. index stays in the table so it parses and reaches
// the record, while its help says to use --top.
CommandSpec report_command() {
  CommandSpec command{"report", "Write artifacts (HTML viewer and/or JSON snapshot). With --baseline, the HTML is a diff",
                      input_argument, shared_options()};
  std::vector<OptionSpec> own = {
      {"baseline", "SNAPSHOT", ValueType::path, false,
       "Baseline snapshot (`.json`/`.html`). Turns the HTML into a baseline↔current diff with a verdict and names "
       "it `…-diff.html`",
       "", {}},
      {"output.json", "", ValueType::flag, false,
       "Emit the JSON snapshot (path from --output.json.path / config / default)", "", {}},
      {"output.html", "", ValueType::flag, false, "Emit the HTML viewer (path from --output.html.path / config / default)",
       "", {}},
      {"output.json.path", "PATH", ValueType::text, false,
       "JSON snapshot destination: a path or name template, or `stdout`/`-`. Placeholders: {project-dir}, {ts}, "
       "{git-hash}, {git-hash-N}. Selects JSON",
       "", {}},
      {"output.html.path", "PATH", ValueType::text, false,
       "HTML viewer destination: a path or name template, or `stdout`/`-`. Placeholders: {project-dir}, {ts}, "
       "{git-hash}, {git-hash-N}. Selects HTML",
       "", {}},
      {"output.prompt", "", ValueType::flag, false,
       "Emit the AI prompt for one principle (default to a `…-{preset}.md` file)", "", {}},
      {"output.scorecard", "", ValueType::flag, false, "Emit the console triage scorecard (default to stdout)", "",
       {}},
      {"output.prompt.path", "PATH", ValueType::text, false,
       "AI-prompt destination: a path or name template (extra placeholder {preset}), or `stdout`/`-`. Selects the "
       "prompt format",
       "", {}},
      {"output.scorecard.path", "PATH", ValueType::text, false,
       "Scorecard destination: a path or name template, or `stdout`/`-` (the default). Selects the scorecard "
       "format",
       "", {}},
      {"preset", "ID", ValueType::text, false,
       "Principle for the prompt/scorecard formats (e.g. ADP, SRP, CPX). When omitted, the principle with the most "
       "violations is chosen",
       "", {}},
      {"severity", "TIER", ValueType::text, true,
       "Threshold tier driving the prompt/scorecard: info | warning | auto. Repeatable for the scorecard (show "
       "several tiers); single for the prompt",
       "", {}},
      {"top", "TOP", ValueType::count, false,
       "Modules the prompt includes / rows the scorecard shows (`--top 1` = the single worst module). "
       "Prompt/scorecard only",
       "", {}},
      {"index", "K", ValueType::count, false,
       "Rejected: use `--top N` instead (`--top 1` = the single worst module)", "", {}},
  };
  command.options.insert(command.options.end(), own.begin(), own.end());
  return command;
}

}  // namespace

const std::vector<CommandSpec>& subcommands() {
  // Built on first call; initialization of a function-local static runs once even with concurrent
  // callers.
  static const std::vector<CommandSpec> commands = {check_command(), report_command()};
  return commands;
}

}  // namespace quorvix::cli
