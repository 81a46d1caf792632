#include "outside_strings.hpp"

#include <algorithm>

namespace quorvix::plugin_rust {

namespace json = plugin_api::json;

void OutsideStrings::add(const json::Object& document, bool outside) {
  for (const auto& [key, value] : document) {
    add_text(key, outside);
    add_value(value, outside);
  }
}

void OutsideStrings::add_value(const json::Value& value, bool outside) {
  if (value.is_string()) {
    add_text(value.as_string(), outside);
  } else if (value.is_array()) {
    for (const auto& element : value.as_array()) add_value(element, outside);
  } else if (value.is_object()) {
    add(value.as_object(), outside);
  }
}

void OutsideStrings::add_text(const std::string& text, bool outside) {
  if (text.size() < kMinOutsideStringBytes) return;
  Holders& holders = holders_[text];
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
