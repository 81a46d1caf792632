#include "git/url_credentials.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quorvix/plugin_api/urls_in_text.hpp"

namespace quorvix::cli {

namespace {

// Just after the "://" of a URL with a scheme.
std::optional<std::size_t> after_scheme(std::string_view url) {
  std::size_t separator = url.find("://");
  if (separator == std::string_view::npos || !plugin_api::text::is_url_scheme(url.substr(0, separator))) {
    return std::nullopt;
  }
  return separator + 3;
}

struct UserInfo {
  std::size_t begin;  // just after "://"
  std::size_t end;    // the "@" that closes it
};

// The last "@" of the authority closes the user-info, so that no piece of a
// password containing "@" is left behind. The authority ends at the path, the
// query or the fragment, whichever comes first.
std::optional<UserInfo> find_user_info(std::string_view url) {
  auto begin = after_scheme(url);
  if (!begin) return std::nullopt;
  std::string_view authority = url.substr(*begin, url.find_first_of("/?#", *begin) - *begin);
  std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  return UserInfo{*begin, *begin + at};
}

std::string replace_user_info(std::string_view url, std::string_view replacement) {
  auto info = find_user_info(url);
  if (!info) return std::string(url);
  return std::string(url.substr(0, info->begin)) + std::string(replacement) + std::string(url.substr(info->end + 1));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The parameter name as a server reads it: percent escapes decoded, letters lower-cased.
std::string decoded_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && hex_value(name[i + 1]) >= 0 && hex_value(name[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(name[i + 1]) * 16 + hex_value(name[i + 2]));
      i += 2;
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
  }
  return out;
}

// Names under which hosting services and proxies take an access token, a
// password or a key in the query.
bool is_credential_name(std::string_view raw) {
  constexpr std::array kNames{"token", "password", "passwd", "secret", "key", "apikey", "sig", "signature"};
  constexpr std::array kSuffixes{"_token", "-token", "_password", "_secret", "_key", "-key"};
  std::string name = decoded_name(raw);
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  for (std::string_view suffix : kSuffixes) {
    if (name.ends_with(suffix)) return true;
  }
  return false;
}

// The query's credential parameters dropped, or with `mask` their values shown
// as "***"; a query left empty loses its "?".
std::string replace_query_credentials(std::string_view url, bool mask) {
  if (!after_scheme(url)) return std::string(url);
  std::size_t fragment = url.find('#');
  std::size_t question = url.substr(0, fragment).find('?');
  if (question == std::string_view::npos) return std::string(url);
  std::string_view query = url.substr(question + 1, fragment == std::string_view::npos ? fragment : fragment - question - 1);

  std::vector<std::string> kept;
  while (true) {
    std::size_t end = query.find('&');
    std::string_view parameter = query.substr(0, end);
    std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || !is_credential_name(parameter.substr(0, equals))) {
      kept.emplace_back(parameter);
    } else if (mask) {
      kept.push_back(std::string(parameter.substr(0, equals)) + "=***");
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  std::string out(url.substr(0, question));
  if (!kept.empty()) out += fmt::format("?{}", fmt::join(kept, "&"));
  if (fragment != std::string_view::npos) out += url.substr(fragment);
  return out;
}

}  // namespace

std::string strip_url_credentials(std::string_view url) {
  return replace_user_info(replace_query_credentials(url, false), "");
}

std::string mask_url_credentials(std::string_view url) {
  return replace_user_info(replace_query_credentials(url, true), "***@");
}

}  // namespace quorvix::cli
