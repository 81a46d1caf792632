/*
 * Extends the plugin's preset list with four Rust presets: coupling by the HK score, module size,
 * fan-in and fan-out. Each preset is built from a static row holding its id, title, sort metric,
 * connections, document slug and prompt. Its document link is formed only when a folder can be
 * taken from the defaults' first document link. The defaults keep their order, and the Rust
 * presets follow them.
 */
#include <array>

#include <fmt/format.h>

#include "quorvix/plugin_rust/rust_plugin.hpp"

namespace quorvix::plugin_rust {

namespace {

// The slug names the preset's document file within the folder of the defaults' documents.
struct RustPreset {
  const char* id;
  const char* title;
  const char* sort_metric;
  std::vector<std::string> connections;
  const char* slug;
  const char* prompt;
};

// The rows are built on the first call and shared by reference afterwards.
const std::array<RustPreset, 4>& rust_preset_rows() {
  static const std::array<RustPreset, 4> rows{{
      {"HK", "HK — Henry-Kafura Coupling", "hk", {"in", "out"}, "henry-kafura-coupling",
       "These modules carry heavy Henry-Kafura coupling — HK = sloc × (fan_in × fan_out)²,\n"
       "where sloc is the module's source lines of code (real code lines, excluding blanks\n"
       "and comment-only lines), fan_in is how many modules depend on it, and fan_out is how\n"
       "many it depends on.\n"
       "A high score is a large module sitting on a busy crossroads of incoming and outgoing\n"
       "dependencies, so any change here ripples widely.\n"
       "\n"
       "For each module below, lower the factor that dominates its HK: shrink the module by\n"
       "extracting cohesive pieces, or cut fan-in/fan-out by narrowing its public surface and\n"
       "depending on fewer collaborators (introduce an abstraction, move a responsibility).\n"
       "Keep existing API contracts intact."},
      {"SLOC", "SLOC — Module Size", "sloc", {}, "module-size",
       "These are the largest modules by source lines of code. Size alone is not a defect, but\n"
       "oversized files usually bundle several responsibilities and are hard to read, test and\n"
       "review.\n"
       "\n"
       "For each module below, identify the distinct responsibilities it holds and propose how\n"
       "to split it into smaller, cohesive modules — each with a single clear purpose — without\n"
       "changing external behaviour."},
      {"FANIN", "Fan-in — Afferent Coupling", "fan_in", {"in"}, "fan-in-afferent-coupling",
       "These modules have high fan-in: many other modules depend on them. They are\n"
       "load-bearing — a change here forces changes (or re-review) across every dependant, and\n"
       "a bug here is widely felt.\n"
       "\n"
       "For each module below, confirm its public surface is a stable, minimal contract. Narrow\n"
       "the API to what callers actually need, split it if different callers use disjoint parts\n"
       "(see Interface Segregation), and stabilise the abstractions the rest of the codebase\n"
       "leans on."},
      {"FANOUT", "Fan-out — Efferent Coupling", "fan_out", {"out"}, "fan-out-efferent-coupling",
       "These modules have high fan-out: they depend on many other modules. High efferent\n"
       "coupling makes a module fragile (it breaks when any dependency changes) and hard to\n"
       "test or reuse in isolation.\n"
       "\n"
       "For each module below, reduce its direct dependencies: depend on abstractions rather\n"
       "than concretes (see Dependency Inversion), collapse several fine-grained collaborators\n"
       "behind one focused interface, and move logic that pulls in unrelated dependencies into\n"
       "a more appropriate module."},
  }};
  return rows;
}

// The folder of the first default that links a document, when that link has a "/".
std::optional<std::string> document_base(const std::vector<plugin_api::Preset>& defaults) {
  // Only the first default with a link counts. "docs/presets/a.md" gives "docs/presets", and a
  // link with no "/" gives no folder, even if a later default has one.
  for (const auto& preset : defaults) {
    if (!preset.doc_url) continue;
    std::size_t slash = preset.doc_url->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return preset.doc_url->substr(0, slash);
  }
  return std::nullopt;
}

}  // namespace

// A Rust preset's label is its id. With the folder "docs/presets", the HK row links
// "docs/presets/henry-kafura-coupling.md". Without a folder, no preset gets a link.
std::vector<plugin_api::Preset> rust_presets(std::vector<plugin_api::Preset> defaults) {
  std::optional<std::string> base = document_base(defaults);
  for (const auto& row : rust_preset_rows()) {
    plugin_api::Preset preset;
    preset.id = row.id;
    preset.label = row.id;
    preset.title = row.title;
    preset.prompt = row.prompt;
    if (base) preset.doc_url = fmt::format("{}/{}.md", *base, row.slug);
    preset.sort_metric = row.sort_metric;
    preset.connections = row.connections;
    defaults.push_back(std::move(preset));
  }
  return defaults;
}

}  // namespace quorvix::plugin_rust
