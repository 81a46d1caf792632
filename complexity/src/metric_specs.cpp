/*
 * Builds the catalogue describing the metric attributes that annotate writes onto file nodes: 18
 * specs keyed by metric name, plus the four groups they belong to. Each spec comes from one row of
 * a static table. The row's value type and label are passed to AttributeSpec::make, and each other
 * text field is set only when the row gives it non-empty text. A new catalogue is built on every
 * call, so a caller may change its copy freely.
 */
#include "quorvix/complexity/metric_specs.hpp"

#include <optional>
#include <string>

namespace quorvix::complexity {

namespace {

using plugin_api::ValueType;

// One table row per metric. The key must match the attribute name that write_metrics in
// annotate.cpp sets. The group must be one of the four group keys added in metric_specs. An empty
// string in any text column means the spec leaves that field unset.
struct MetricRow {
  const char* key;
  const char* group;
  const char* label;
  const char* name;
  const char* short_label;
  const char* description;
  const char* formula;
  const char* calc;
  ValueType value_type;
  const char* direction;
};

// The closing sentence that the three smaller line counts share.
#define RUST_PRODUCTION_ONLY                                                                            \
  " In Rust, measured on production code only (inline `#[cfg(test)]` / `#[test]` tests are excluded, " \
  "like `sloc`; their lines are `tloc`)."

// The two values the direction column takes. Every line-count row, tloc included, is marked
// higher_better.
constexpr const char* kLower = "lower_better";
constexpr const char* kHigher = "higher_better";

// Exactly the 18 keys that write_metrics sets, grouped complexity, maintainability, loc and
// halstead. Only volume, time and bugs fill the calc column, with expressions using Math.log2 and
// ** in JavaScript style. Formula and description are display text and are not checked against the
// code that computes the values.
const MetricRow kRows[] = {
    {"cyclomatic", "complexity", "Cyclomatic", "Cyclomatic complexity", "Cyclomatic",
     "Number of linearly independent paths through the code. Higher values indicate complex branching logic.",
     "branches + 1", "", ValueType::Int, kLower},
    {"cognitive", "complexity", "Cognitive", "Cognitive complexity", "Cognitive",
     "Measures how difficult the code is to understand, accounting for nesting depth and non-structural control "
     "flow.",
     "", "", ValueType::Int, kLower},
    {"exits", "complexity", "Exits", "Exit points", "Exits", "Number of exit points (return/throw) in the unit.", "",
     "", ValueType::Int, kLower},
    {"args", "complexity", "Args", "Arguments", "Args", "Number of function / closure arguments.", "", "",
     ValueType::Int, kLower},
    {"closures", "complexity", "Closures", "Closures", "Closures", "Number of closures defined in the unit.", "", "",
     ValueType::Int, kLower},
    {"mi", "maintainability", "MI", "Maintainability index", "MI",
     "Maintainability Index (0–100, higher is more maintainable). Derived from Halstead volume, cyclomatic "
     "complexity, and SLOC.",
     "171 − 5.2·ln(volume) − 0.23·cyclomatic − 16.2·ln(sloc)", "", ValueType::Float, kHigher},
    {"mi_sei", "maintainability", "MI (SEI)", "Maintainability (SEI)", "MI SEI",
     "SEI variant of the Maintainability Index — adds a bonus for comment density.",
     "MI + 50·sin(√(2.4 × comment-ratio))", "", ValueType::Float, kHigher},
    {"sloc", "loc", "Source", "Source lines (sloc)", "SLOC",
     "Source lines of code — lines with at least one non-whitespace, non-comment character. Blank and "
     "comment-only lines are not counted. In Rust, lines inside `#[cfg(test)]` / `#[test]` items are excluded "
     "too, so this counts production code only (unlike `loc`, the raw file line count).",
     "", "", ValueType::Int, kHigher},
    {"lloc", "loc", "Logical", "Logical LOC", "Logical",
     "Logical lines — counts statements, not physical lines." RUST_PRODUCTION_ONLY,
     "", "", ValueType::Int, kHigher},
    {"cloc", "loc", "Comments", "Comment lines", "Comments",
     "Comment-only lines (inline comments on code lines are not counted)." RUST_PRODUCTION_ONLY,
     "", "", ValueType::Int, kHigher},
    {"blank", "loc", "Blank", "Blank lines", "Blank",
     "Empty or whitespace-only lines." RUST_PRODUCTION_ONLY,
     "", "", ValueType::Int, kHigher},
    {"tloc", "loc", "Test", "Test lines (tloc)", "TLOC",
     "Test lines of code — the lines inside `#[cfg(test)]` / `#[test]` / `#[bench]` items (Rust), removed before "
     "the production metrics are measured. The complement of `sloc`: test code never inflates a file's size, HK, "
     "or complexity.",
     "", "", ValueType::Int, kHigher},
    {"length", "halstead", "Length", "Halstead length", "H.len",
     "Program length — total operator + operand occurrences.", "N₁ + N₂", "", ValueType::Float, kLower},
    {"vocabulary", "halstead", "Vocabulary", "Halstead vocabulary", "H.vocab",
     "Vocabulary — distinct operators + operands.", "η₁ + η₂", "", ValueType::Float, kLower},
    {"volume", "halstead", "Volume", "Halstead volume", "H.vol",
     "Algorithm size in bits, from distinct operators and operands.", "length × log₂(vocabulary)",
     "length * Math.log2(vocabulary)", ValueType::Float, kLower},
    {"effort", "halstead", "Effort", "Halstead effort", "H.effort", "Mental effort to implement the algorithm.",
     "volume × difficulty", "", ValueType::Float, kLower},
    {"time", "halstead", "Time", "Halstead time, s", "H.time(s)", "Estimated implementation time, in seconds.",
     "effort ÷ 18", "effort / 18", ValueType::Float, kLower},
    {"bugs", "halstead", "Bugs", "Halstead bugs", "H.bugs",
     "Estimated delivered bugs — a rough predictor of defect density.", "effort^⅔ ÷ 3000",
     "effort ** (2/3) / 3000", ValueType::Float, kLower},
};

#undef RUST_PRODUCTION_ONLY

// Turns an empty C string into nullopt, so that, for example, cognitive's empty formula leaves
// spec.formula unset rather than storing "". The text must not be null; every row passes string
// literals.
std::optional<std::string> unless_empty(const char* text) {
  if (*text == '\0') return std::nullopt;
  return std::string(text);
}

}  // namespace

MetricCatalogue metric_specs() {
  MetricCatalogue catalogue;
  auto& [specs, groups] = catalogue;
  for (const MetricRow& row : kRows) {
    // The label and value type go through the factory, and the optional fields are filled in
    // afterwards from the row.
    plugin_api::AttributeSpec spec = plugin_api::AttributeSpec::make(row.value_type, row.label);
    spec.name = unless_empty(row.name);
    spec.short_label = unless_empty(row.short_label);
    spec.description = unless_empty(row.description);
    spec.formula = unless_empty(row.formula);
    spec.calc = unless_empty(row.calc);
    spec.direction = unless_empty(row.direction);
    spec.group = unless_empty(row.group);
    specs.emplace(row.key, std::move(spec));
  }
  // These four keys are exactly the group names used in kRows. A row naming any other group would
  // point at no entry here.
  groups.emplace("complexity", plugin_api::AttributeGroup{"Complexity", "Code complexity metrics"});
  groups.emplace("halstead", plugin_api::AttributeGroup{"Halstead", "Halstead software metrics"});
  groups.emplace("loc", plugin_api::AttributeGroup{"Lines of Code", "Lines of code breakdown"});
  groups.emplace("maintainability", plugin_api::AttributeGroup{"Maintainability", "Maintainability index"});
  return catalogue;
}

}  // namespace quorvix::complexity
