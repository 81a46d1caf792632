#include "git/url_credentials.hpp"

#include <cctype>
#include <optional>

namespace quorvix::cli {

namespace {

bool is_scheme(std::string_view name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

struct UserInfo {
  std::size_t begin;  // just after "://"
  std::size_t end;    // the "@" that closes it
};

// The last "@" of the authority closes the user-info, so that no piece of a
// password containing "@" is left behind.
std::optional<UserInfo> find_user_info(std::string_view url) {
  std::size_t separator = url.find("://");
  if (separator == std::string_view::npos || !is_scheme(url.substr(0, separator))) return std::nullopt;
  std::size_t begin = separator + 3;
  std::string_view authority = url.substr(begin, url.find('/', begin) - begin);
  std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  return UserInfo{begin, begin + at};
}

std::string replace_user_info(std::string_view url, std::string_view replacement) {
  auto info = find_user_info(url);
  if (!info) return std::string(url);
  return std::string(url.substr(0, info->begin)) + std::string(replacement) + std::string(url.substr(info->end + 1));
}

}  // namespace

std::string strip_url_credentials(std::string_view url) { return replace_user_info(url, ""); }

std::string mask_url_credentials(std::string_view url) { return replace_user_info(url, "***@"); }

}  // namespace quorvix::cli
