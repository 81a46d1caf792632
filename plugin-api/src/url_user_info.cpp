#include "quorvix/plugin_api/url_user_info.hpp"

#include <string_view>

namespace quorvix::plugin_api::text {

namespace {

constexpr std::string_view kMask = "…";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_scheme_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Whether the "://" at `separator` follows a scheme: a letter, then letters, digits, "+", "-" or ".".
bool follows_scheme(std::string_view text, std::size_t separator) {
  for (std::size_t i = separator; i > 0 && is_scheme_char(text[i - 1]); --i) {
    if (is_letter(text[i - 1])) return true;
  }
  return false;
}

bool ends_authority(char c) {
  return c == '/' || c == '?' || c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

// Nothing to hide: no user information, or one masked already.
bool is_masked(std::string_view user_info) { return user_info.empty() || user_info == "***" || user_info == kMask; }

}  // namespace

std::string without_url_user_info(std::string_view text) {
  std::string shown;
  std::size_t copied = 0;
  for (std::size_t separator = text.find("://"); separator != std::string_view::npos;
       separator = text.find("://", separator + 3)) {
    if (!follows_scheme(text, separator)) continue;
    const std::size_t begin = separator + 3;
    std::size_t end = begin;
    while (end < text.size() && !ends_authority(text[end])) ++end;
    // The last "@" closes the user information, so that no piece of a token holding one is left.
    const std::size_t at = text.substr(begin, end - begin).rfind('@');
    if (at == std::string_view::npos || is_masked(text.substr(begin, at))) continue;
    shown += text.substr(copied, begin - copied);
    shown += kMask;
    copied = begin + at;
  }
  shown += text.substr(copied);
  return shown;
}

}  // namespace quorvix::plugin_api::text
