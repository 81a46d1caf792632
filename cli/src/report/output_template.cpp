/*
 * Expands the placeholders of an artifact path template and turns free text into path components.
 * expand_output_template fills {project-dir} with the slug of the target name, {ts} with a local
 * time stamp, {git-hash} with the commit or kNoCommit, then each {git-hash-N} with its first N
 * characters; fill_preset_placeholder fills {preset} afterwards. Every hash or preset value passes
 * through path_safe, so none of them can add a directory level.
 */
#include <algorithm>
#include <charconv>
#include <ctime>

#include <fmt/format.h>

#include "quorvix/cli/report.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "target_name.hpp"

namespace quorvix::cli {

namespace {

constexpr std::string_view kNoCommit = "000000000000";
constexpr std::string_view kHashCountOpen = "{git-hash-";

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// tzset comes first, since localtime_r need not read TZ itself; a time that cannot be converted
// gives an all-zero stamp of the same shape.
std::string local_stamp(const graph::UtcTime& time) {
  std::time_t seconds = static_cast<std::time_t>(time.seconds);
  std::tm local{};
  tzset();
  if (localtime_r(&seconds, &local) == nullptr) return "00000000-000000";
  char buffer[64];
  std::size_t length = std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return std::string(buffer, length);
}

// The first `count` characters of `text`.
std::string_view first_chars(std::string_view text, std::uint64_t count) {
  // Each step takes a lead byte and its continuation bytes, so count 2 on "é12" ends at byte 3,
  // giving "é1" with the é whole.
  std::size_t end = 0;
  for (std::uint64_t taken = 0; end < text.size() && taken < count; ++taken) {
    ++end;
    while (end < text.size() && plugin_api::text::is_continuation_byte(text[end])) ++end;
  }
  return text.substr(0, end);
}

// "N" or "+N" that fits 64 bits.
std::optional<std::uint64_t> hash_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t count = 0;
  // from_chars reports overflow, so a count beyond 64 bits gives nothing and expansion stops
  // there.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return count;
}

}  // namespace

std::string slugify(std::string_view text) {
  std::string slug;
  // Each non-alphanumeric character becomes one dash, a multibyte one by its lead byte only: "Ü b"
  // becomes "--b".
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (is_ascii_alnum(c)) {
      slug += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    } else if (!plugin_api::text::is_continuation_byte(c)) {
      slug += '-';
    }
  }
  return slug;
}

std::string path_safe(std::string_view value) {
  std::string safe;
  for (char c : value) {
    if (is_ascii_alnum(c) || c == '.' || c == '_' || c == '-') {
      safe += c;
    } else if (!plugin_api::text::is_continuation_byte(c)) {
      safe += '-';
    }
  }
  // A component made only of dots, such as "..", would step out of the directory, so it becomes
  // one dash.
  if (!safe.empty() && std::all_of(safe.begin(), safe.end(), [](char c) { return c == '.'; })) return "-";
  return safe;
}

std::string expand_output_template(std::string_view path_template, std::string_view target,
                                   const std::optional<std::string>& commit, const graph::UtcTime& generated_at) {
  std::string slug = slugify(target_name(target, "snapshot"));
  std::string hash = commit ? *commit : std::string(kNoCommit);

  std::string text = plugin_api::text::replace_all(path_template, "{project-dir}", slug);
  text = plugin_api::text::replace_all(text, "{ts}", local_stamp(generated_at));
  text = plugin_api::text::replace_all(text, "{git-hash}", path_safe(hash));

  // Each inserted prefix is skipped, so a hash can never expand a placeholder of its own.
  std::size_t from = 0;
  while (true) {
    std::size_t open = text.find(kHashCountOpen, from);
    if (open == std::string::npos) break;
    std::size_t digits = open + kHashCountOpen.size();
    std::size_t close = text.find('}', digits);
    // A missing brace or a text that is not a count stops expansion, leaving that placeholder and
    // any later ones as written.
    if (close == std::string::npos) break;
    auto count = hash_count(std::string_view(text).substr(digits, close - digits));
    if (!count) break;
    std::string inserted = path_safe(first_chars(hash, *count));
    text.replace(open, close + 1 - open, inserted);
    from = open + inserted.size();
  }
  return text;
}

std::string fill_preset_placeholder(std::string_view path, std::string_view preset_id) {
  return plugin_api::text::replace_all(path, "{preset}", path_safe(preset_id));
}

bool is_standard_output(std::string_view destination) { return destination == "-" || destination == "stdout"; }

std::string diff_page_path(std::string_view path) {
  if (is_standard_output(path)) return std::string(path);
  // "r.html" becomes "r-diff.html", any other name gets "-diff" appended, and standard output
  // stays as it is.
  if (path.ends_with(".html")) return fmt::format("{}-diff.html", path.substr(0, path.size() - 5));
  return fmt::format("{}-diff", path);
}

}  // namespace quorvix::cli
