// One Rust source file through the syntax adapter (with its re-parse mends), the module items,
// `use` trees and qualified paths the module walk takes from it, the removal of test items and the
// measuring. The file is the root of a crate's source folder, so its `mod name;` items are looked
// for next to it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "file_facts.hpp"
#include "measure_parsed.hpp"
#include "quorvix/complexity/strip_test_items.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "scratch_directory.hpp"

namespace fs = std::filesystem;

namespace {

quorvix_fuzz::ScratchDirectory& crate_folder() {
  static quorvix_fuzz::ScratchDirectory instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  crate_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fs::path file = crate_folder().root() / "lib.rs";
  quorvix_fuzz::write_file(file, text);
  bool measured = false;
  try {
    quorvix::plugin_rust::read_file_facts(file, crate_folder().root(), true,
                                          [&](const quorvix::plugin_api::ParsedFile& parsed) {
                                            quorvix_fuzz::measure_parsed(parsed.file, parsed.bytes, parsed.tree);
                                            measured = true;
                                          });
  } catch (const quorvix::plugin_api::Error&) {
  }
  // The measuring removes the test items from the text of a file whose parse was not handed on
  // (mended, or with errors inside items; a refused one reaches the same reader's errors); on a
  // shared parse that would only repeat the work just done.
  if (!measured) quorvix::complexity::strip_test_items(std::string(text));
  return 0;
}
