#include "outside_strings.hpp"

#include <algorithm>

namespace quorvix::plugin_rust {

void OutsideStrings::add(std::string_view string, bool outside) {
  if (string.size() < kMinOutsideStringBytes) return;
  Holders& holders = holders_[std::string(string)];
  (outside ? holders.outside : holders.inside) = true;
}

std::vector<std::string> OutsideStrings::strings() const {
  std::vector<std::string> found;
  for (const auto& [text, holders] : holders_) {
    if (holders.outside && !holders.inside) found.push_back(text);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace quorvix::plugin_rust
