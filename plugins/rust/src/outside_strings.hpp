#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
  // A file's strings, one after another: a few large files may hold millions, which stay compact
  // and cheap to add this way, and are matched against the other files' only once, in strings().
  struct File {
    bool hidden = false;
    std::string bytes;
    // Where each string ends in `bytes`: a file holds at most kConfigFileLimit bytes, and its
    // strings, URLs printed as cargo prints them included, a few times that.
    std::vector<std::uint32_t> ends;
  };

  template <typename Visit>
  static void for_each_string(const File& file, Visit visit);

  void add_as_written(std::size_t file, std::string_view string);

  std::vector<File> files_;
};

}  // namespace quorvix::plugin_rust
