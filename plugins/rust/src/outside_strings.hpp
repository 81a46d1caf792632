#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvix::plugin_rust {

// Shorter strings cannot be told from cargo's own words and numbers.
inline constexpr std::size_t kMinOutsideStringBytes = 4;

// The strings cargo may quote from the manifests and lock files that the pull request may not have
// written and that may hold another project's secrets: every key and string value of the files that
// lie outside the checkout or are reached through a link (which may lead to a file an earlier step
// of the CI wrote into the checkout), less the ones a plainly reached file inside the checkout holds
// too, since cargo's words about the checkout's own faults must keep them (the names of its
// dependencies, say), and less the names of the tables and fields of cargo's file formats, which
// cargo's words use. A URL's host and path count as cargo prints them too.
class OutsideStrings {
 public:
  // Begins the strings of the next file read, which is `hidden` (outside the checkout or reached
  // through a link) or a plainly reached file inside; returns its number.
  std::size_t add_file(bool hidden);

  // A key or string value of the file numbered `file`.
  void add(std::size_t file, std::string_view string);

  // The file numbered `file` is reached through a link too, however it was reached first: its
  // strings no longer count as a plainly reached file's.
  void hide(std::size_t file);

  // The strings of the hidden files that no plainly reached file inside holds, sorted.
  std::vector<std::string> strings() const;

 private:
  void add_as_written(std::size_t file, std::string_view string);

  struct Holders {
    bool hidden = false;                     // a hidden file holds it
    std::uint32_t plain_files = 0;           // how many plainly reached files inside hold it
    std::size_t last_plain_file = SIZE_MAX;  // the last of them, as a file's strings come together
  };

  struct File {
    bool hidden = false;
    std::vector<Holders*> plain_strings;  // what it holds, while it counts as plainly reached
  };

  std::unordered_map<std::string, Holders> holders_;
  std::vector<File> files_;
};

}  // namespace quorvix::plugin_rust
