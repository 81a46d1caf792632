/*
 * Runs the check command: loads the analysis, optionally drops violations already in a baseline,
 * orders the rest by weight, renders the chosen format into one string and writes it to standard
 * output. The analysis and the baseline are held through kept_until_exit, and the views taken from
 * them are used while the output is built. Unless exit_zero is set, any remaining violation ends
 * the run with a thrown error.
 */
#include <algorithm>

#include "check/formats.hpp"
#include "check/violation_list.hpp"
#include "kept_until_exit.hpp"
#include "quorvix/cli/commands.hpp"
#include "quorvix/cli/input.hpp"
#include "quorvix/cli/violations.hpp"
#include "quorvix/cli/write_stdout.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "target_name.hpp"

namespace quorvix::cli {

void run_check(const Check& check) {
  Analysis& analysis = kept_until_exit(load_input(check.analyze, check.cycle_rules, check.thresholds));
  const graph::Snapshot& snapshot = analysis.snapshot;
  const std::string_view project = target_name(snapshot.target, "workspace");

  std::vector<Violation> list = std::move(analysis.violations);
  std::optional<std::string> verdict;
  if (check.baseline) {
    const graph::Snapshot& baseline = kept_until_exit(read_baseline(*check.baseline, analysis.held));
    BaselineOutcome outcome = keep_new_violations(list, evaluate_stored_levels(baseline.graphs, analysis.rules));
    list = std::move(outcome.new_violations);
    verdict = std::move(outcome.verdict);
  }
  order_by_weight(list);

  const std::size_t n = list.size();
  // --top limits only the printed head. n still counts the whole list, so a run that shows 5 of 40
  // findings still fails with "40 violation(s) found".
  std::vector<Violation> shown(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(check.top.value_or(n), n)));
  std::string out;
  switch (check.output_format) {
    case OutputFormat::human:
      print_human(out, n, shown, project, snapshot.plugin, verdict);
      if (check.suggest_config) print_suggested_config(out, analysis.rules.cycles, snapshot.graphs);
      break;
    case OutputFormat::github: print_github(out, shown); break;
    case OutputFormat::sarif: print_sarif(out, shown); break;
    case OutputFormat::json: print_json(out, shown, verdict); break;
  }
  // CI runners read standard output line by line: only the github format's own lines may be
  // commands, and JSON has escaped in its strings what runners read anywhere in a line.
  write_stdout(check.output_format == OutputFormat::human ? plugin_api::text::escape_runner_commands(out) : out);

  // The output is already written at this point, so the findings are reported even when the run
  // then fails.
  if (check.exit_zero || n == 0) return;
  throw violations_error(n, check.baseline ? "new violation(s) vs baseline" : "violation(s) found");
}

}  // namespace quorvix::cli
