#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace quorvix::cli {

// Translates one ignore glob into an RE2 pattern that must match a whole
// text. "*" and "?" also match "/", "**" as a whole path segment stands for
// any number of segments, "{a,b}" offers alternatives and "[...]" a character
// class ("[!...]" or "[^...]" negated); a backslash takes the next character
// literally. Throws plugin_api::Error with the reason a glob is malformed.
std::string glob_to_regex(std::string_view glob);

// The ignore globs compiled together; a text matches when any glob does.
class GlobSet {
 public:
  // Throws plugin_api::Error "invalid glob: {}" over the reason for the first
  // glob that does not compile.
  explicit GlobSet(const std::vector<std::string>& globs);
  ~GlobSet();
  GlobSet(GlobSet&&) noexcept;
  GlobSet& operator=(GlobSet&&) noexcept;

  bool matches(std::string_view text) const;

 private:
  std::vector<std::unique_ptr<re2::RE2>> patterns_;
};

}  // namespace quorvix::cli
