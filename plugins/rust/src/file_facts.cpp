/*
 * Parses Rust source files and gathers facts for each: its line count, a weighted count of its
 * items, the qualified paths it uses, and an ordered list of its use and mod declarations. Each
 * out-of-line module is resolved to a file inside the analysed root. read_file_facts handles one
 * file. FileFactsCache stores each file's outcome, the facts or the exception thrown, per role and
 * written path. read_ahead walks the module tree breadth-first from the crate roots, reads each
 * generation in parallel and queues the module files it declares, each once by its real path.
 * facts returns a stored outcome or reads the file on demand, and rethrows a stored failure.
 */
#include "file_facts.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/source_tree.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/rust_syntax/items.hpp"
#include "quorvix/rust_syntax/parse.hpp"
#include "quorvix/workers/in_order.hpp"

namespace quorvix::plugin_rust {

namespace {

namespace fs = std::filesystem;
using rust_syntax::Item;
using rust_syntax::ItemKind;

// Items that only bring in names or foreign declarations weigh 0; every other kind adds 1 to
// facts.items.
std::uint32_t item_weight(ItemKind kind) {
  switch (kind) {
    case ItemKind::ExternCrate:
    case ItemKind::ForeignMod:
    case ItemKind::Use:
    case ItemKind::Other:
      return 0;
    default:
      return 1;
  }
}

ModuleVisibility mod_visibility(const Item& item, std::string_view source) {
  rust_syntax::Visibility written = rust_syntax::item_visibility(item, source);
  if (written.kind == rust_syntax::Visibility::Kind::Public) return {ModuleVisibility::Kind::Public, ""};
  // No visibility written means private.
  if (written.kind == rust_syntax::Visibility::Kind::Inherited) return {ModuleVisibility::Kind::Private, ""};
  // A restriction path such as ["crate", "a"] becomes "crate::a", which falls through to
  // Restricted.
  std::string path = fmt::format("{}", fmt::join(written.path, "::"));
  if (path == "crate") return {ModuleVisibility::Kind::Crate, ""};
  if (path == "super") return {ModuleVisibility::Kind::Super, ""};
  // `pub(self)` is the same as writing nothing.
  if (path == "self") return {ModuleVisibility::Kind::Private, ""};
  return {ModuleVisibility::Kind::Restricted, path};
}

std::uint32_t count_lines(std::string_view text) {
  auto feeds = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
  // A last line without a newline still counts: "a\nb" gives 2, "a\n" gives 1 and "" gives 0.
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

bool has_metadata(const fs::path& path) {
  std::error_code error;
  // status follows links, so a dangling link or any error reads as no file.
  return fs::exists(fs::status(path, error));
}

// A module's file as declared, and its visit key.
struct ModuleFile {
  fs::path path;
  std::string key;
};

// The module file at `candidate` when it lies within the analysed root; the real path that
// shows it is also the file's visit key.
std::optional<ModuleFile> within_root(const fs::path& candidate, const fs::path& root) {
  // When resolve_inside finds no real path inside the root, the module counts as missing.
  std::optional<fs::path> real = plugin_api::resolve_inside(candidate, root);
  if (!real) return std::nullopt;
  return ModuleFile{candidate, plugin_api::text::path_text(*real)};
}

// The file of `mod name;` declared in `file`: the first `#[path = "..."]` decides, else the
// first standard location that exists, beside a crate root, main.rs, lib.rs or mod.rs and in
// the folder named after any other file. A file that leads out of the analysed root, through
// `..` or a link, counts as missing, so nothing outside it is read.
std::optional<ModuleFile> module_file(const Item& item, const std::string& name, const fs::path& file,
                                      FileRole role, std::string_view source, const fs::path& root) {
  for (const auto& attribute : item.attributes) {
    // Only `path` attributes that carry a value are considered; the first one with a readable
    // string literal decides and the rest are ignored.
    if (attribute.path != std::vector<std::string>{"path"} || !attribute.value) continue;
    auto value = rust_syntax::string_literal_value(*attribute.value, source);
    if (!value) continue;
    fs::path candidate = file.parent_path() / *value;
    // A path attribute that names nothing gives no file, and the standard locations are not tried.
    return has_metadata(candidate) ? within_root(candidate, root) : std::nullopt;
  }
  fs::path directory = file.parent_path();
  std::string stem = file.stem().string();
  if (directory.empty() || stem.empty() || !plugin_api::text::is_valid_utf8(stem)) return std::nullopt;
  // In src/foo.rs, `mod bar;` tries src/foo/bar.rs and then src/foo/bar/mod.rs; in src/lib.rs it
  // tries src/bar.rs and then src/bar/mod.rs.
  const bool beside = role == FileRole::CrateRoot || stem == "main" || stem == "lib" || stem == "mod";
  const fs::path base = beside ? directory : directory / stem;
  for (fs::path candidate : {base / (name + ".rs"), base / name / "mod.rs"}) {
    // The first candidate that exists decides, even if it leads out of the root, and then the
    // second is not tried.
    if (has_metadata(candidate)) return within_root(candidate, root);
  }
  return std::nullopt;
}

bool is_test_only_file(TSNode top, std::string_view source) {
  return rust_syntax::has_test_only_attribute(rust_syntax::inner_attributes(top, source), source);
}

std::vector<std::vector<std::string>> qualified_paths(const std::vector<Item>& items, std::string_view source,
                                                      bool skip_tests) {
  // The set sorts and deduplicates, so each path is listed once, in lexicographic order.
  std::set<std::vector<std::string>> paths;
  auto record_path = [&](rust_syntax::Segments segments) { paths.insert(std::move(segments)); };
  for (const auto& item : items) {
    if (skip_tests && rust_syntax::is_test_only_item(item, source)) continue;
    // Paths inside attributes count as well as those in the item itself.
    for (const auto& attribute : item.attributes) rust_syntax::visit_qualified_paths(attribute.node, source, record_path);
    rust_syntax::visit_qualified_paths(item.node, source, record_path);
  }
  return {paths.begin(), paths.end()};
}

// Inline module bodies are walked with an explicit stack, so deep nesting needs no deep recursion.
std::vector<Declaration> declarations(std::vector<Item> items, const fs::path& file, FileRole role,
                                      std::string_view source, const fs::path& root, bool skip_tests) {
  std::vector<Declaration> found;
  // One module level's items and the index of the next item to visit.
  struct Body {
    std::vector<Item> items;
    std::size_t next = 0;
  };
  std::vector<Body> bodies;
  bodies.push_back(Body{std::move(items)});
  while (!bodies.empty()) {
    // This reference is used only before any push_back, which may reallocate bodies; after
    // pushing, the loop continues at once.
    Body& body = bodies.back();
    if (body.next == body.items.size()) {
      bodies.pop_back();
      // Each inline module's close is marked, so the flat list keeps its nesting: `mod a { use x;
      // }` gives the mod, the use, then an end. The top level gets no end.
      if (!bodies.empty()) found.emplace_back(EndOfModBody{});
      continue;
    }
    // The item is copied because bodies may grow and move before it is finished with.
    const Item item = body.items[body.next++];
    if (skip_tests && rust_syntax::is_test_only_item(item, source)) continue;
    if (item.kind == ItemKind::Use) {
      auto tree = rust_syntax::use_tree_of(item.node);
      if (!tree) continue;
      found.emplace_back(
          UseDeclaration{rust_syntax::flatten_use_tree(*tree, source), mod_visibility(item, source), item.first_row + 1});
    } else if (item.kind == ItemKind::Mod) {
      ModDeclaration mod{std::string(rust_syntax::item_name(item, source)), mod_visibility(item, source), {}, {}, {}};
      if (auto inner = rust_syntax::mod_body(item)) {
        // An inline module has no file to look up; its items are visited next, before the items
        // that follow it.
        mod.inline_start = item.first_row + 1;
        found.emplace_back(std::move(mod));
        bodies.push_back(Body{rust_syntax::module_items(*inner, source)});
        continue;
      }
      if (auto found = module_file(item, mod.name, file, role, source, root)) {
        mod.file = std::move(found->path);
        mod.file_key = std::move(found->key);
      }
      found.emplace_back(std::move(mod));
    }
  }
  return found;
}

}  // namespace

std::string visit_key(const fs::path& file) {
  std::error_code error;
  fs::path real = fs::canonical(file, error);
  // When canonicalising fails, the path as given is the key, so a missing file still gets one.
  return plugin_api::text::path_text(error ? file : real);
}

FileFacts read_file_facts(const fs::path& file, FileRole role, const fs::path& root, bool skip_tests,
                          const std::function<void(const plugin_api::ParsedFile&)>& parsed_file) {
  const std::string file_text = plugin_api::text::path_text(file);
  std::string bytes = plugin_api::with_context(
      fmt::format("reading {}", file_text), [&] { return plugin_api::read_utf8_file(file, plugin_api::kSourceFileLimit); });
  rust_syntax::ParsedSource parsed = plugin_api::with_context(
      fmt::format("parsing {}", file_text), [&] { return rust_syntax::parse_rust(std::move(bytes)); });
  const TSNode top = parsed.tree.get_root();
  FileFacts facts;
  // Only module files can be left out; a crate root with a test-only inner attribute is still
  // read.
  facts.left_out = skip_tests && role == FileRole::Module && is_test_only_file(top, parsed.text);
  if (facts.left_out) return facts;
  if (parsed_file) {
    // The parse is passed to the callback before items are taken from it, and a left-out file is
    // never passed.
    const TSTree* own_tree = parsed.own_tree ? parsed.own_tree->get_root().tree : nullptr;
    parsed_file({file, parsed.text, top.tree, parsed.mended, parsed.errors_in_items, own_tree});
  }

  std::vector<Item> items = rust_syntax::module_items(top, parsed.text);
  facts.loc = count_lines(parsed.text);
  for (const auto& item : items) facts.items += item_weight(item.kind);
  facts.qualified_paths = qualified_paths(items, parsed.text, skip_tests);
  facts.declarations = declarations(std::move(items), file, role, parsed.text, root, skip_tests);
  return facts;
}

FileFactsCache::FileFactsCache(const fs::path& root, bool skip_tests,
                               const std::function<void(const plugin_api::ParsedFile&)>& parsed_file)
    : root_(root), skip_tests_(skip_tests), parsed_file_(parsed_file) {}

// Any exception becomes the outcome, so one bad file in a parallel batch does not stop the others;
// facts rethrows it later.
FileFactsCache::Outcome FileFactsCache::read(const fs::path& file, FileRole role) const {
  try {
    return read_file_facts(file, role, root_, skip_tests_, parsed_file_);
  } catch (...) {
    return std::current_exception();
  }
}

void FileFactsCache::read_ahead(const std::vector<fs::path>& roots) {
  std::unordered_set<std::string> seen;
  std::vector<fs::path> generation;
  for (const auto& file : roots) {
    // Roots that lead to the same real path are read only once.
    if (seen.insert(visit_key(file)).second) generation.push_back(file);
  }
  // The first generation is read as crate roots and every later one as modules.
  for (FileRole role = FileRole::CrateRoot; !generation.empty(); role = FileRole::Module) {
    std::vector<fs::path> next;
    workers::map_in_order(
        generation.size(), [&](std::size_t i) { return read(generation[i], role); },
        [&](std::size_t i, Outcome outcome) {
          if (const auto* facts = std::get_if<FileFacts>(&outcome)) {
            for (const auto& declaration : facts->declarations) {
              const auto* mod = std::get_if<ModDeclaration>(&declaration);
              // A module declared by two parents is queued once by its file_key; a mod without a
              // file is never queued.
              if (mod != nullptr && mod->file && seen.insert(mod->file_key).second) next.push_back(*mod->file);
            }
          }
          // The outcome is stored under the written path for this role, replacing any earlier
          // outcome for it.
          known(role).insert_or_assign(generation[i].native(), std::move(outcome));
        },
        workers::worker_count(), plugin_api::file_sizes(generation));
    generation = std::move(next);
  }
}

const FileFacts& FileFactsCache::facts(const fs::path& file, FileRole role) {
  Outcomes& outcomes = known(role);
  auto found = outcomes.find(file.native());
  // A file that was not read ahead is read now and stored, failures included, so later calls
  // rethrow the same error without reading it again.
  if (found == outcomes.end()) found = outcomes.emplace(file.native(), read(file, role)).first;
  if (const auto* failure = std::get_if<std::exception_ptr>(&found->second)) std::rethrow_exception(*failure);
  return std::get<FileFacts>(found->second);
}

}  // namespace quorvix::plugin_rust
