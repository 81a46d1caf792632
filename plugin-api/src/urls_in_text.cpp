#include "quorvix/plugin_api/urls_in_text.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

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

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool ends_authority(char c) { return c == '/' || c == '?' || c == '#' || is_white_space(c); }

bool ends_path(char c) {
  return c == '?' || c == '#' || c == '"' || c == '`' || c == '<' || c == '>' || is_white_space(c);
}

bool ends_query_field(char c) { return c == '&' || c == '#' || c == '\'' || c == '"' || c == '`' || is_white_space(c); }

std::size_t authority_end(std::string_view text, std::size_t begin) {
  std::size_t end = begin;
  while (end < text.size() && !ends_authority(text[end])) ++end;
  return end;
}

// Where the authority of each URL of the text begins, just after its "scheme://".
std::vector<std::size_t> authority_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t separator = text.find("://"); separator != std::string_view::npos;
       separator = text.find("://", separator + 3)) {
    if (follows_scheme(text, separator)) starts.push_back(separator + 3);
  }
  return starts;
}

// Nothing to hide: no user information, or one masked already.
bool is_masked(std::string_view user_info) { return user_info.empty() || user_info == "***" || user_info == kMask; }

}  // namespace

bool is_url_scheme(std::string_view name) {
  return !name.empty() && is_letter(name.front()) && std::all_of(name.begin(), name.end(), is_scheme_char);
}

std::string without_url_user_info(std::string_view text) {
  std::string shown;
  std::size_t copied = 0;
  for (const std::size_t begin : authority_starts(text)) {
    const std::size_t end = authority_end(text, begin);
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

std::string without_url_query_values(std::string_view text) {
  std::string shown;
  std::size_t copied = 0;
  for (const std::size_t begin : authority_starts(text)) {
    std::size_t at = authority_end(text, begin);
    while (at < text.size() && !ends_path(text[at])) ++at;
    if (at == text.size() || text[at] != '?') continue;
    // Each field, from just after its "?" or "&".
    do {
      const std::size_t field = ++at;
      while (at < text.size() && !ends_query_field(text[at])) ++at;
      const std::size_t name_end = text.substr(field, at - field).find('=');
      const std::size_t value = name_end == std::string_view::npos ? field : field + name_end + 1;
      if (value == at) continue;
      shown += text.substr(copied, value - copied);
      shown += kMask;
      copied = at;
    } while (at < text.size() && text[at] == '&');
  }
  shown += text.substr(copied);
  return shown;
}

}  // namespace quorvix::plugin_api::text
