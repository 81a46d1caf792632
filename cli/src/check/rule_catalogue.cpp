/*
 * Holds the catalogue of rules the check command reports, each with an id, a group tag, a title,
 * an explanation and a remedy, and maps a violation's rule id onto it. rule_info cuts a threshold
 * id down to its metric name, so ids for any level share one entry, while cycle ids are looked up
 * whole. tune_hint builds the command-line and configuration hints for turning a cycle rule off or
 * setting a threshold.
 */
#include "quorvix/cli/violations.hpp"

#include <fmt/format.h>

namespace quorvix::cli {

// rule_info matches the two cycle entries by their full id and the six metric entries by the last
// dot-separated segment of a threshold id. push_violation copies the second field, the group tag,
// into each violation.
const std::array<RuleInfo, 8> RULES = {{
    {"cycle.mutual", "CYC", "Mutual dependency cycle",
     "Two units import each other (A ↔ B), so neither can be built, tested, or understood in isolation — the "
     "tightest possible coupling.",
     "Move the shared types into a third, lower-level unit both depend on; invert one direction behind a "
     "trait/interface; or merge the two if they are really one concept."},
    {"cycle.chain", "CYC", "Chain dependency cycle",
     "Three or more units form a strongly-connected component (A → B → C → A); the whole component must be "
     "loaded and changed together, defeating modular boundaries.",
     "Find the edge that closes the loop — usually one 'back' dependency pointing upward — and invert or remove "
     "it, or introduce an abstraction layer between the units."},
    {"cyclomatic", "CPX", "Cyclomatic complexity",
     "Cyclomatic complexity counts the independent paths through a unit; high values mean many branches, which "
     "demand many tests and are easy to get wrong. A high graph average means branching is spread across the "
     "codebase, not just one hotspot.",
     "Split the function, replace branching with polymorphism or a lookup table, and pull guard clauses to the "
     "top to flatten nesting. For an average breach, simplify the worst offenders first (--top)."},
    {"cognitive", "CPX", "Cognitive complexity",
     "Cognitive complexity weights nested and interrupted control flow by how hard a human finds it to follow; "
     "a high score reads as 'hard to hold in your head'. A high average means readability is degrading broadly.",
     "Extract nested blocks into named helpers, use early returns to cut nesting depth, and avoid mixing several "
     "control structures in one function. For an average breach, target the worst nodes first (--top)."},
    {"hk", "CPL", "Henry-Kafura coupling",
     "Henry-Kafura — sloc × (fan_in × fan_out)² — flags units that are both highly connected and large: "
     "change-amplifiers whose edits ripple widely across the system.",
     "Cut fan-in or fan-out: narrow the public surface, split the unit by responsibility, or route dependencies "
     "through a smaller interface. Shrinking the file (sloc) also lowers hk."},
    {"fan_in", "CPL", "Fan-in",
     "Many other units depend on this one, making it risky to change and a single point of failure — though "
     "some hubs (shared types) carry high fan-in legitimately.",
     "If the fan-in is unintended, split the unit so each caller depends only on the slice it uses; otherwise "
     "stabilize the interface so high fan-in is safe."},
    {"fan_out", "CPL", "Fan-out",
     "This unit depends on many others, so it breaks when any of them change and is hard to test in isolation.",
     "Group related dependencies behind a facade, inject collaborators instead of reaching for them, or move "
     "logic closer to the data it uses to cut outgoing edges."},
    {"loc", "SIZ", "Source size",
     "The unit has more source lines than allowed; large files/functions tend to hold several responsibilities "
     "and are harder to review, test, and reuse.",
     "Split by responsibility into smaller units, extract helpers, and separate data definitions from behavior. "
     "For an average breach, break up the largest units first (--top)."},
}};

std::optional<RuleInfo> rule_info(std::string_view rule_id) {
  std::string_view key = rule_id;
  // Cycle ids stay whole because "cycle.mutual" and "cycle.chain" are the catalogue ids
  // themselves. For other ids the text after the last dot is used, so "threshold.file.hk" looks up
  // "hk". An id without a dot is looked up as it is.
  if (!rule_id.starts_with("cycle.")) {
    auto dot = rule_id.rfind('.');
    if (dot != std::string_view::npos) key = rule_id.substr(dot + 1);
  }
  for (const RuleInfo& info : RULES) {
    if (info.id == key) return info;
  }
  // Ids with no entry, such as "cycle.unknown", give none.
  return std::nullopt;
}

std::string tune_hint(std::string_view rule_id) {
  if (rule_id.starts_with("cycle.")) {
    // 6 is the length of "cycle.", so "cycle.chain" gives "chain" for both the flag value and the
    // configuration key.
    std::string_view rest = rule_id.substr(6);
    return fmt::format("disable with --cycle-rule {}=off   ·   rules.cycles.{} in quorvix.toml", rest, rest);
  }
  if (rule_id.starts_with("threshold.")) {
    // 10 is the length of "threshold.", so "threshold.file.loc" gives "file.loc" in both places.
    std::string_view rest = rule_id.substr(10);
    return fmt::format("set with --threshold {}=N   ·   rules.thresholds.{} in quorvix.toml", rest, rest);
  }
  // Ids of any other form get an empty hint.
  return "";
}

}  // namespace quorvix::cli
