#include "quorvix/plugin_api/relayed_stderr.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "quorvix/plugin_api/hidden_strings.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/urls_in_text.hpp"

namespace quorvix::plugin_api {

namespace {

enum class LineKind { plain, excerpt, location, located_message };

std::string_view without_leading_blanks(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view{} : line.substr(start);
}

// The line without the style sequences (ESC '[' parameters and a final byte) of a coloured run.
std::string without_styles(std::string_view line) {
  std::string plain;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
      continue;
    }
    plain += line[i];
  }
  return plain;
}

// A line of the excerpt in which a diagnostic shows a file: an optional line number, then the
// bar of the gutter ("3 | text", "  |   ^^^", "  | |_^"), or "..." for lines left out between.
bool is_excerpt(std::string_view line) {
  std::string_view rest = without_leading_blanks(line);
  if (rest == "...") return true;
  const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  if (digits > 0) rest = without_leading_blanks(rest.substr(digits));
  return rest.starts_with('|');
}

// " --> path:line:column", or ":::" for a further file of the same diagnostic.
bool is_location(std::string_view line) {
  std::string_view rest = without_leading_blanks(line);
  return rest.starts_with("--> ") || rest.starts_with("::: ");
}

// The first line of a diagnostic, which a location line or an excerpt can follow.
bool is_header(std::string_view line) {
  return line.starts_with("error:") || line.starts_with("warning:") || line.starts_with("help:") ||
         line.starts_with("note:");
}

// Where the message after an excerpt has ended: another diagnostic, a cause, or a footnote
// ("= note: ...").
bool ends_message(std::string_view line) {
  std::string_view rest = without_leading_blanks(line);
  return rest.empty() || is_header(rest) || rest.starts_with("Caused by:") || rest.starts_with("= ");
}

// The message, which may run over several lines, that ends before line `end`.
void mark_message_before(const std::vector<std::string>& lines, std::vector<LineKind>& kinds, std::size_t end) {
  for (std::size_t j = end; j > 0 && kinds[j - 1] == LineKind::plain && !lines[j - 1].empty(); --j) {
    kinds[j - 1] = LineKind::located_message;
    if (is_header(lines[j - 1])) break;
  }
}

// `cut`: the bound ended the text, maybe between the last message and its location line.
std::vector<LineKind> line_kinds(const std::vector<std::string>& lines, bool cut) {
  std::vector<LineKind> kinds(lines.size(), LineKind::plain);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_excerpt(lines[i])) kinds[i] = LineKind::excerpt;
    if (is_location(lines[i])) kinds[i] = LineKind::location;
  }
  if (cut) mark_message_before(lines, kinds, lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A location line follows its diagnostic's message.
    if (kinds[i] == LineKind::location) mark_message_before(lines, kinds, i);
    // A parse error nested in a cause says what is wrong after the excerpt.
    if (kinds[i] == LineKind::excerpt) {
      for (std::size_t j = i + 1; j < lines.size() && kinds[j] == LineKind::plain && !ends_message(lines[j]); ++j) {
        kinds[j] = LineKind::located_message;
      }
    }
  }
  return kinds;
}

// Where the closing quote of the span opened at `open` lies, or the line's end. A double-quoted
// span is a debugging form, whose quotes inside are escaped.
std::size_t span_end(std::string_view line, std::size_t open) {
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && line[open] == '"') ++i;
    else if (line[i] == line[open]) return i;
  }
  return line.size();
}

// Whether every span quoted in the text closes on it.
bool spans_close(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"' && text[i] != '`') continue;
    i = span_end(text, i);
    if (i == text.size()) return false;
  }
  return true;
}

// Where the words that name what the tool wanted begin (", expected ...", or a line opening with
// "expected "), or the line's end. A value quoted before them may hold quotes and ", expected" of
// its own, so the last such place whose quoted spans all close is taken: the value cannot reach
// past the tool's own words.
std::size_t expectation_start(std::string_view line) {
  constexpr std::string_view kExpected = ", expected";
  for (std::size_t at = line.rfind(kExpected); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : line.rfind(kExpected, at - 1)) {
    if (spans_close(line.substr(at))) return at;
  }
  const std::size_t start = line.size() - without_leading_blanks(line).size();
  if (line.substr(start).starts_with("expected ") && spans_close(line.substr(start))) return start;
  return line.size();
}

// The message with what it quotes as found in the file ("string \"…\"", "variant `…`") made
// "…"; the words that name what the tool wanted stay. Everything from the first quote to the
// last one before those words goes, so that a value holding its own quote character cannot end
// the mask early.
std::string without_quoted_values(std::string_view line) {
  const std::size_t expectation = expectation_start(line);
  const std::string_view quoting = line.substr(0, expectation);
  const std::size_t first = quoting.find_first_of("\"`");
  if (first == std::string_view::npos) return std::string(line);
  const std::size_t last = quoting.find_last_of("\"`");
  const std::string_view closing = last == first ? std::string_view{} : quoting.substr(last);
  return fmt::format("{}…{}{}", quoting.substr(0, first + 1), closing, line.substr(expectation));
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The text without terminal styles, hidden strings and the credentials of URLs: what is
// left of it that may be shown at all.
std::string showable_text(std::string_view text, const std::vector<std::string>& hidden) {
  std::string plain;
  for (const std::string& line : split_lines(text)) plain += without_styles(line) + '\n';
  // Query values go first: a hidden URL masked whole would leave the query it is printed with
  // without the "scheme://" that makes it one.
  return text::without_url_user_info(text::without_hidden_strings(text::without_url_query_values(plain), hidden));
}

}  // namespace

std::string relayed_stderr(const CommandOutcome& outcome, const std::vector<std::string>& hidden) {
  std::string_view kept = outcome.err;
  std::uint64_t not_shown = outcome.err_left_out;
  // A line cut by the bound cannot be told apart from a quote: only whole lines are shown.
  if (not_shown > 0) {
    const std::size_t last_break = kept.rfind('\n');
    const std::size_t whole = last_break == std::string_view::npos ? 0 : last_break + 1;
    not_shown += kept.size() - whole;
    kept = kept.substr(0, whole);
  }
  const std::vector<std::string> lines = split_lines(showable_text(text::to_valid_utf8(kept), hidden));
  const std::vector<LineKind> kinds = line_kinds(lines, not_shown > 0);
  std::string shown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (kinds[i] == LineKind::excerpt) continue;
    shown += kinds[i] == LineKind::located_message ? without_quoted_values(lines[i]) : lines[i];
    shown += '\n';
  }
  std::string relayed(text::trim_unicode_space(shown));
  if (not_shown > 0) relayed += fmt::format("{}({} more bytes not shown)", relayed.empty() ? "" : "\n", not_shown);
  return relayed;
}

}  // namespace quorvix::plugin_api
