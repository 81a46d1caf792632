/*
 * Text helpers for the check command's output formats: trimming the "{target}/" prefix, joining a
 * location to its message, and lowering ASCII letters.
 */
#include "check/formats.hpp"

namespace quorvix::cli {

std::optional<std::string_view> target_relative_path(std::string_view location) {
  constexpr std::string_view prefix = "{target}/";
  // The bare prefix "{target}/" gives none, because at least one byte must follow it.
  if (location.size() <= prefix.size() || location.substr(0, prefix.size()) != prefix) return std::nullopt;
  return location.substr(prefix.size());
}

std::string located_message(const Violation& violation) {
  if (violation.location.empty()) return violation.message;
  return violation.location + ": " + violation.message;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace quorvix::cli
