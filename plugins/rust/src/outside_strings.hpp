#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvix::plugin_rust {

// Shorter strings cannot be told from cargo's own words and numbers.
inline constexpr std::size_t kMinOutsideStringBytes = 4;

// The strings cargo may quote from the manifests and lock files that lie outside the checkout,
// which the pull request did not write and which may hold another project's secrets: every key and
// string value of those files, less the ones a file inside the checkout holds too, since cargo's
// words about the checkout's own faults must keep them (the names of its dependencies, say), and
// less the names of the tables and fields of cargo's file formats, which cargo's words use. A URL's
// host and path count as cargo prints them too.
class OutsideStrings {
 public:
  // A key or string value of a file inside the checkout or not.
  void add(std::string_view string, bool outside);

  // The strings of the files outside that no file inside holds, sorted.
  std::vector<std::string> strings() const;

 private:
  void add_as_written(std::string_view string, bool outside);

  struct Holders {
    bool outside = false;
    bool inside = false;
  };

  std::unordered_map<std::string, Holders> holders_;
};

}  // namespace quorvix::plugin_rust
