// One Rust source file through the syntax adapter (with its re-parse mends), the module items,
// `use` trees and qualified paths the module walk takes from it, the removal of test items and the
// measuring. The file is the root of a crate's source folder, so its `mod name;` items are looked
// for next to it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "file_facts.hpp"
#include "measure_parsed.hpp"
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
  const fs::path file = crate_folder().root() / "lib.rs";
  quorvix_fuzz::write_file(file, {reinterpret_cast<const char*>(data), size});
  // A file the reader refuses ends the analysis there, so it is never measured.
  try {
    quorvix::plugin_rust::read_file_facts(file, quorvix::plugin_rust::FileRole::CrateRoot, crate_folder().root(), true,
                                            quorvix_fuzz::measure_parsed);
  } catch (const quorvix::plugin_api::Error&) {
  }
  return 0;
}
