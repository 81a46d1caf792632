#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include "cargo_path.hpp"
#include "manifest_facts.hpp"
#include "outside_strings.hpp"

namespace quorvix::plugin_rust {

// The manifests and lock file of one guard run may come to this much between them, counted once
// for each path cargo reads a file by, since cargo parses it once for each: far beyond a real
// workspace, small enough that the tables cargo builds of them stay within the memory of a CI
// runner.
inline constexpr std::uint64_t kMaxCargoFilesBytes = std::uint64_t{64} << 20;

// What a file that cannot be read as TOML leaves unchecked, and how its owner mends it.
struct TomlFile {
  std::string_view unchecked;
  std::string_view remedy;
};

inline constexpr TomlFile kManifest{"so the files it names cannot be checked before cargo opens them",
                                    "Write it in TOML as cargo reads it"};
inline constexpr TomlFile kLockFile{"and cargo would read it and quote it in an error",
                                    "Remove it, and let cargo write it again"};

// Reads the Cargo.toml and Cargo.lock files that cargo would read, as cargo reads them, each once
// however many paths lead to it (known by its device and inode), and keeps of each only its
// ManifestFacts and, in OutsideStrings, its strings. Throws plugin_api::Error, naming the file and
// quoting nothing of it, for a file that cannot be read or is no TOML, and once the paths read
// come to more than kMaxCargoFilesBytes.
class CargoFileReader {
 public:
  // The strings of files outside `inside` are another project's.
  explicit CargoFileReader(std::filesystem::path inside);

  // The facts of the file at `path`, which the judge found leads to `end`; nullptr when there is none.
  // Every call counts the file's bytes towards kMaxCargoFilesBytes, as cargo parses a file once for
  // each path it reads it by: call it once for each path.
  const ManifestFacts* read(const std::filesystem::path& path, const CargoPathEnd& end, const TomlFile& file);

  const OutsideStrings& outside_strings() const { return strings_; }

 private:
  struct ReadFile {
    ManifestFacts facts;
    std::uint64_t bytes = 0;
    std::size_t strings = 0;  // its number in OutsideStrings
  };

  ReadFile parse(const std::filesystem::path& path, const CargoPathEnd& end, const TomlFile& file, bool hidden);
  void count(const std::filesystem::path& path, std::uint64_t bytes);

  std::filesystem::path inside_;
  std::map<std::pair<dev_t, ino_t>, ReadFile> by_identity_;
  std::uint64_t bytes_read_ = 0;
  OutsideStrings strings_;
};

}  // namespace quorvix::plugin_rust
