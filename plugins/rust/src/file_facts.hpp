#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "quorvix/plugin_api/plugin.hpp"
#include "quorvix/plugin_rust/module_graph.hpp"
#include "quorvix/rust_syntax/paths.hpp"

// What one Rust source file declares and uses, taken from it alone, so that files can be read
// and parsed on worker threads while the module tree is still walked in its own order.
namespace quorvix::plugin_rust {

// A `use` declaration: its flattened entries.
struct UseDeclaration {
  std::vector<rust_syntax::UseLeaf> leaves;
  ModuleVisibility visibility;
  std::uint32_t line = 0;  // 1-based, of its first outer attribute or doc comment
};

// A `mod` item. An inline one is followed by the declarations of its body and an EndOfModBody.
struct ModDeclaration {
  std::string name;
  ModuleVisibility visibility;
  std::optional<std::uint32_t> inline_start;  // 1-based line, for `mod name { ... }`
  std::optional<std::filesystem::path> file;  // for `mod name;`: its file, when there is one
  std::string file_key;                        // the file's visit key
};

struct EndOfModBody {};

using Declaration = std::variant<UseDeclaration, ModDeclaration, EndOfModBody>;

struct FileFacts {
  // A module file whose inner attributes keep it for tests (`#![cfg(test)]`) while tests are
  // left out: like a `#[cfg(test)] mod` item, its module is passed over, and nothing else is
  // gathered.
  bool left_out = false;
  std::uint32_t loc = 0;
  std::uint32_t items = 0;  // the items that count towards a module's size
  // Every qualified path written in the file's items, sorted, each once.
  std::vector<std::vector<std::string>> qualified_paths;
  // The declarations of the file's module tree in source order, inline bodies depth first.
  std::vector<Declaration> declarations;
};

// How the module tree reaches a file: a crate root's `mod name;` files lie beside it, whatever
// its name.
enum class FileRole { CrateRoot, Module };

// The key two spellings of one file share: its canonical path, or the path as given when it
// has none.
std::string visit_key(const std::filesystem::path& file);

// Reads and parses `file` and gathers its facts; test-only items are left out when `skip_tests`
// is set. A `mod name;` file is looked for next to `file` by the rule of its role; a `#[path]`
// that leads out of `root` names no file. The parse is handed to `parsed_file` (when set),
// saying whether its text was mended and whether errors inside items were let through.
// Throws plugin_api::Error naming the file when it cannot be read or parsed.
FileFacts read_file_facts(const std::filesystem::path& file, FileRole role, const std::filesystem::path& root,
                          bool skip_tests, const std::function<void(const plugin_api::ParsedFile&)>& parsed_file);

// The facts of the files a module walk will reach, read ahead on worker threads.
class FileFactsCache {
 public:
  FileFactsCache(const std::filesystem::path& root, bool skip_tests,
                 const std::function<void(const plugin_api::ParsedFile&)>& parsed_file);

  // Reads the crate roots `roots` and every file reachable from them through `mod` items, a
  // whole generation of files at a time. A failure is kept for the walk to meet in its own order.
  void read_ahead(const std::vector<std::filesystem::path>& roots);

  // The facts of `file` in `role`, read now when they were not read ahead; throws the file's
  // failure.
  const FileFacts& facts(const std::filesystem::path& file, FileRole role);

 private:
  using Outcome = std::variant<FileFacts, std::exception_ptr>;
  using Outcomes = std::unordered_map<std::string, Outcome>;  // by the path as the walk spells it
  Outcome read(const std::filesystem::path& file, FileRole role) const;
  Outcomes& known(FileRole role) { return role == FileRole::CrateRoot ? by_crate_root_ : by_module_; }

  std::filesystem::path root_;
  bool skip_tests_;
  std::function<void(const plugin_api::ParsedFile&)> parsed_file_;
  Outcomes by_crate_root_;
  Outcomes by_module_;
};

}  // namespace quorvix::plugin_rust
