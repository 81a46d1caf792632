#include "printed_url.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "quorvix/plugin_api/urls_in_text.hpp"

namespace quorvix::plugin_rust {

namespace {

struct WebScheme {
  std::string_view name;
  std::string_view default_port;
};

// printed_port compares these ports as text with the port after its leading zeros are stripped, so
// both "443" and "0443" count as https's default.
constexpr std::array<WebScheme, 5> kWebSchemes{
    {{"ftp", "21"}, {"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}}};

// Only ASCII A–Z are lowered; every other byte, including UTF-8 bytes, passes through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string low;
  for (char c : text) low += lower(c);
  return low;
}

// The match ignores case, so "HTTPS" finds the https entry; nullptr marks a scheme outside the
// table.
const WebScheme* web_scheme(std::string_view scheme) {
  for (const WebScheme& known : kWebSchemes) {
    if (lowered(scheme) == known.name) return &known;
  }
  return nullptr;
}

// Control bytes, space, DEL, every non-ASCII byte and the six listed marks are encoded; "%" stays
// raw, so an existing escape such as "%20" is not encoded twice.
bool is_percent_encoded_in_path(unsigned char c) {
  return c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}';
}

std::string percent_encoded(std::string_view segment) {
  std::string encoded;
  for (char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    // Example: a space (0x20) becomes "%20" and byte 0xC3 becomes "%C3".
    encoded += is_percent_encoded_in_path(byte) ? fmt::format("%{:02X}", byte) : std::string(1, c);
  }
  return encoded;
}

// The encoded forms count too, ignoring case: "%2E" is read as ".".
bool is_dot(std::string_view segment) { return segment == "." || lowered(segment) == "%2e"; }

bool is_dot_dot(std::string_view segment) {
  const std::string low = lowered(segment);
  return low == ".." || low == ".%2e" || low == "%2e." || low == "%2e%2e";
}

// The path after the authority, from its first "/" (or "\"), with its dot segments resolved.
std::string printed_path(std::string_view path) {
  std::vector<std::string> segments;
  // Each pass drops one leading separator, then takes the segment up to the next "/" or "\", so
  // the path must be empty or start with a separator.
  while (!path.empty()) {
    path.remove_prefix(1);  // the separator
    const std::size_t end = std::min(path.find_first_of("/\\"), path.size());
    const std::string_view segment = path.substr(0, end);
    path.remove_prefix(end);
    const bool last = path.empty();
    // A ".." segment removes the previous segment but never climbs above the root. A trailing dot
    // segment adds an empty last segment, so the result ends in "/". Example: "/a/b/.." leaves
    // {"a", ""} and prints "/a/".
    if (is_dot_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encoded(segment));
    }
  }
  std::string printed;
  for (const std::string& segment : segments) printed += "/" + segment;
  // An empty path, or one whose segments all resolve away, prints as "/".
  return printed.empty() ? "/" : printed;
}

// The port without leading zeros, or nothing for the default port or an empty one.
std::string printed_port(std::string_view port, const WebScheme& scheme) {
  // An all-zero port such as "000" becomes "0".
  const std::size_t digits = port.find_first_not_of('0');
  const std::string_view number = digits == std::string_view::npos ? "0" : port.substr(digits);
  if (port.empty() || number == scheme.default_port) return "";
  return fmt::format(":{}", number);
}

// The URL cargo suggests for a git URL in scp form: its first colon made a slash.
std::string suggested_ssh_url(std::string_view scp) {
  std::string url(scp);
  if (const std::size_t colon = url.find(':'); colon != std::string::npos) url[colon] = '/';
  return "ssh://" + url;
}

}  // namespace

std::optional<std::string> printed_url_host_and_path(std::string_view string) {
  // cargo suggests the "ssh://" form for no other string in scp form.
  if (string.starts_with("git@")) return printed_url_host_and_path(suggested_ssh_url(string));
  const std::size_t separator = string.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  if (!plugin_api::text::is_url_scheme(string.substr(0, separator))) return std::nullopt;
  const WebScheme* web = web_scheme(string.substr(0, separator));
  std::string_view rest = string.substr(separator + 3);
  // The authority ends at the first "/", "\", "?" or "#". The path runs from there to the first
  // "?" or "#", so query and fragment are dropped.
  const std::size_t authority_end = std::min(rest.find_first_of("/\\?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  const std::size_t path_end = std::min(rest.find_first_of("?#"), rest.size());
  const std::string_view path = rest.substr(authority_end, path_end - authority_end);
  // The last "@" is the one searched for, so an "@" inside a password is dropped along with the
  // rest of the user information.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A scheme outside the table keeps its host case, port and path unnormalised; an empty authority
  // gives nothing.
  if (web == nullptr) return authority.empty() ? std::nullopt : std::optional(fmt::format("{}{}", authority, path));
  // A colon within the brackets of an IPv6 address is no port's.
  const std::size_t colon = authority.rfind(':');
  // A port is taken only when no "]" follows the last colon and only digits follow it. "[::1]" has
  // no port, and in "h:8a" the colon stays part of the host.
  const bool has_port = colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos &&
                        authority.find_first_not_of("0123456789", colon + 1) == std::string_view::npos;
  const std::string_view host = has_port ? authority.substr(0, colon) : authority;
  if (host.empty()) return std::nullopt;
  const std::string port = has_port ? printed_port(authority.substr(colon + 1), *web) : "";
  return lowered(host) + port + printed_path(path);
}

}  // namespace quorvix::plugin_rust
