/*
 * Defines the thirteen built-in principle presets as a static table and turns them into
 * plugin_api::Preset values for a given documentation folder. Each row names the preset and the
 * metric its modules are ranked by. It also names the connection sections the prompt should add,
 * the slug of its principle document and its summary text. preset_from_def copies a row into
 * owning strings and builds the document link, and collect_presets maps a whole table in order.
 */
#include "quorvix/cli/presets.hpp"

#include <fmt/format.h>

#include "quorvix/cli/build_settings.hpp"

namespace quorvix::cli {

namespace {

// Connection word lists shared by table rows. build_prompt looks only for the words "common", "in"
// and "out", so any other word would add no section, and rows given {} get no connection sections
// at all.
constexpr std::string_view kCommon[] = {"common"};
constexpr std::string_view kInOut[] = {"in", "out"};
constexpr std::string_view kIn[] = {"in"};
constexpr std::string_view kCommonOut[] = {"common", "out"};
constexpr std::string_view kOut[] = {"out"};

// Summary for CPX, ranked by "cognitive". principle_section places it verbatim under "## Summary",
// so its embedded newlines become line breaks in the prompt.
constexpr std::string_view kCPXPrompt =
    "These modules are too complex and I want to reduce their complexity.\n"
    "Reduce it by splitting large units into smaller single-responsibility ones,\n"
    "extracting repeated patterns into shared helpers, flattening deeply nested\n"
    "control flow, and breaking large functions into focused helpers.";
// Summary for ADP, the only row whose sort metric is "cycle". Its modules therefore come from
// detected cycles rather than a metric ranking, and its "common" connections show the edges inside
// them.
constexpr std::string_view kADPPrompt =
    "The dependency graph between modules must form a DAG. When module A depends\n"
    "on module B, no chain of dependencies should bring B back to A.\n"
    "\n"
    "Identify any cycles in the modules below. For each cycle, propose a concrete\n"
    "refactoring (extract a shared abstraction, invert a dependency, split a module)\n"
    "that makes the graph acyclic without breaking existing functionality.\n"
    "\n"
    "When splitting a module to break a cycle, the new structure should:\n"
    "- Preserve existing API contracts\n"
    "- Minimise coupling in the new structure\n"
    "- Follow the Single Responsibility Principle\n"
    "- Not introduce new dependency cycles";
// SRP summary; SRP ranks by "sloc" and asks for both incoming and outgoing connections of the
// chosen modules.
constexpr std::string_view kSRPPrompt =
    "A module should have one reason to change — it should serve one actor\n"
    "and encapsulate one coherent set of decisions.\n"
    "\n"
    "For each module below, identify whether it has more than one responsibility.\n"
    "Propose how to split responsibilities so each module changes for only one reason,\n"
    "and specify the new module boundaries.";
// OCP summary; OCP ranks by "cyclomatic" and adds no connection sections.
constexpr std::string_view kOCPPrompt =
    "A module should be open for extension but closed for modification: new behaviour\n"
    "should be addable without editing existing, working code.\n"
    "\n"
    "For each module below, identify extension points that currently require editing\n"
    "existing code (e.g. growing match/switch/if-else chains). Propose an extension\n"
    "mechanism (polymorphism, strategy, plug-in registration) so new cases can be added\n"
    "without modifying these modules.";
// LSP summary; its row's metric "hk" is passed to preset_breaches and metric_label like any other
// metric name.
constexpr std::string_view kLSPPrompt =
    "Every implementation of an interface must honour its full contract — return-value\n"
    "invariants, error/exception behaviour, side effects, and resource ownership — not\n"
    "just the method signatures. A subtype must be substitutable for its base without\n"
    "surprising callers.\n"
    "\n"
    "Identify the interface implementations in the modules below. For each, check it can\n"
    "replace any other implementation of the same interface without breaking callers.\n"
    "Flag violations and propose fixes.";
// ISP summary; ISP ranks by "items" and shows only incoming connections, the edges from other
// modules into the chosen ones.
constexpr std::string_view kISPPrompt =
    "Clients should not be forced to depend on methods they do not use. Prefer several\n"
    "small, focused interfaces over one wide interface.\n"
    "\n"
    "Identify interfaces in the modules below that are wider than their consumers need.\n"
    "Propose how to split them into narrower interfaces so each consumer depends only on\n"
    "what it actually uses.";
// DIP summary; DIP ranks by "fan_out" and lists common and outgoing connections.
constexpr std::string_view kDIPPrompt =
    "High-level modules should not depend on low-level modules; both should depend on\n"
    "abstractions, and abstractions should not depend on details.\n"
    "\n"
    "Find places in the modules below where a high-level module depends directly on a\n"
    "concrete low-level type. Propose an abstraction (interface) to invert each such\n"
    "dependency, and specify where the concrete implementation should be wired in.";
// DRY summary; it shares the "sloc" ranking with SRP and YAGNI but adds no connections.
constexpr std::string_view kDRYPrompt =
    "Every piece of knowledge must have a single authoritative representation.\n"
    "DRY is about knowledge duplication, not just code duplication.\n"
    "\n"
    "Identify concepts, rules, or policies that are duplicated across the modules\n"
    "below. For each duplication, propose a canonical location and the refactoring\n"
    "needed to consolidate it.";
// KISS summary; ranked by "cognitive" like CPX, without connections.
constexpr std::string_view kKISSPrompt =
    "When two designs solve the same problem, prefer the simpler one — fewer\n"
    "abstractions, fewer indirection layers, fewer moving parts.\n"
    "\n"
    "Identify over-engineered or needlessly complex constructs in the modules below.\n"
    "For each, describe the simpler alternative and estimate the risk of simplifying.";
// LoD summary; its row uses the same metric and connection list as DIP, so the two prompts differ
// only in title, link and this text.
constexpr std::string_view kLoDPrompt =
    "A method should only call methods on: itself, its direct fields,\n"
    "its parameters, and objects it constructs locally.\n"
    "Avoid `x.foo().bar().baz()` chains that traverse object graphs.\n"
    "\n"
    "Identify method chains or deep field traversals in the modules below that\n"
    "violate LoD. For each, propose a narrow accessor or a facade that exposes only\n"
    "what the caller needs, reducing coupling.";
// MISU summary; ranked by "cyclomatic" like OCP, without connections.
constexpr std::string_view kMISUPrompt =
    "Move correctness from runtime checks into the type system, so invalid states\n"
    "cannot be constructed and fail at compile time rather than at runtime.\n"
    "\n"
    "Identify data structures or function signatures in the modules below where invalid\n"
    "states are representable at runtime. For each, propose a type-level encoding\n"
    "(sum type / enum, newtype, typestate) that makes the invalid state unrepresentable\n"
    "by construction.";
// CoI summary; ranked by "items", with the connections among the chosen modules themselves.
constexpr std::string_view kCoIPrompt =
    "Build behaviour by composing small, focused pieces rather than through deep\n"
    "inheritance hierarchies.\n"
    "\n"
    "Identify large types that accumulate behaviour in the modules below. Propose how to\n"
    "decompose them into smaller composable parts, and show how consumers would assemble\n"
    "the behaviour they need.";
// YAGNI summary; ranked by "sloc" and shows only outgoing connections.
constexpr std::string_view kYAGNIPrompt =
    "Build for the problem you have now, not one you imagine you might have later.\n"
    "Don't add an abstraction, a generic parameter, or a public API for a hypothetical\n"
    "future use.\n"
    "\n"
    "Identify abstractions, generics, or public APIs in the modules below that were\n"
    "added speculatively. For each, assess whether multiple real callers use it today,\n"
    "and propose simplification if not.";

}  // namespace

// Each row gives id, title, sort metric, connections, document slug and summary, in that order.
// The id is what find_preset matches exactly, so changing its case or spelling changes the
// accepted preset name. The declared size 13 has to be kept equal to the number of rows.
const std::array<PresetDef, 13> PRESET_DEFS = {{
    {"CPX", "CPX — Reduce Complexity", "cognitive", {}, "reduce-complexity", kCPXPrompt},
    {"ADP", "ADP — Acyclic Dependencies Principle", "cycle", kCommon, "acyclic-dependencies-principle", kADPPrompt},
    {"SRP", "SRP — Single Responsibility Principle", "sloc", kInOut, "solid-single-responsibility", kSRPPrompt},
    {"OCP", "OCP — Open/Closed Principle", "cyclomatic", {}, "solid-open-closed", kOCPPrompt},
    {"LSP", "LSP — Liskov Substitution Principle", "hk", {}, "solid-liskov-substitution", kLSPPrompt},
    {"ISP", "ISP — Interface Segregation Principle", "items", kIn, "solid-interface-segregation", kISPPrompt},
    {"DIP", "DIP — Dependency Inversion Principle", "fan_out", kCommonOut, "solid-dependency-inversion", kDIPPrompt},
    {"DRY", "DRY — Don't Repeat Yourself", "sloc", {}, "dry", kDRYPrompt},
    {"KISS", "KISS — Keep It Simple", "cognitive", {}, "kiss", kKISSPrompt},
    {"LoD", "Law of Demeter — Principle of Least Knowledge", "fan_out", kCommonOut, "law-of-demeter", kLoDPrompt},
    {"MISU", "MISU — Make Invalid States Unrepresentable", "cyclomatic", {}, "make-invalid-states-unrepresentable", kMISUPrompt},
    {"CoI", "CoI — Composition Over Inheritance", "items", kCommon, "composition-over-inheritance", kCoIPrompt},
    {"YAGNI", "YAGNI — You Aren't Gonna Need It", "sloc", kOut, "yagni", kYAGNIPrompt},
}};

// The label repeats the id rather than the title. The link joins PRINCIPLES_BASE_URL, the folder
// and the slug, so folder "typescript" with slug "dry" gives "<base>/typescript/dry.md". doc_url
// is always set here, so principle_section always adds the download instruction for these presets.
plugin_api::Preset preset_from_def(const PresetDef& def, std::string_view folder) {
  return plugin_api::Preset{
      .id = std::string(def.id),
      .label = std::string(def.id),
      .title = std::string(def.title),
      .prompt = std::string(def.prompt),
      .doc_url = fmt::format("{}/{}/{}.md", PRINCIPLES_BASE_URL, folder, def.slug),
      .sort_metric = std::string(def.sort_metric),
      .connections = std::vector<std::string>(def.connections.begin(), def.connections.end()),
  };
}

// Keeps table order, and reserves once because the result has exactly one preset per row.
std::vector<plugin_api::Preset> collect_presets(std::span<const PresetDef> defs, std::string_view folder) {
  std::vector<plugin_api::Preset> presets;
  presets.reserve(defs.size());
  for (const PresetDef& def : defs) presets.push_back(preset_from_def(def, folder));
  return presets;
}

}  // namespace quorvix::cli
