/*
 * Validates, decodes, encodes and repairs UTF-8, trims Unicode white space, and escapes text for
 * display, logs and CI runners. Every reader of bytes goes through `utf8_sequence_length`, which
 * rejects overlong forms, surrogates and values past the Unicode range, and reports through
 * `subpart` how many bytes of a bad sequence to skip. `code_point` trusts a length that check has
 * already accepted. `escape_log_lines` chains three steps: URL user info is removed, then control
 * characters are escaped, then runner commands are disarmed line by line.
 */
#include "quorvix/plugin_api/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "quorvix/plugin_api/urls_in_text.hpp"

namespace quorvix::plugin_api::text {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The code point of a well-formed sequence.
char32_t code_point(std::string_view s, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (length == 1) return byte(at);
  // The lead byte keeps 7 - length payload bits, for example lead 0xC3 with length 2 gives 0xC3 &
  // 0x1F = 0x03, and continuation 0xA9 adds (0x03 << 6) | 0x29 = 0xE9.
  char32_t code = byte(at) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(at + i) & 0x3F);
  return code;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The space character starting at `at`, if any: its length, else 0.
std::size_t space_length(std::string_view s, std::size_t at) {
  std::size_t subpart = 0;
  std::size_t length = utf8_sequence_length(s, at, subpart);
  // A malformed sequence counts as no space, so trimming stops at it instead of skipping it.
  return length != 0 && is_unicode_space(code_point(s, at, length)) ? length : 0;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view s, std::size_t at, std::size_t& subpart) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's narrower bounds follow the standard's well-formed table: after E0 they
  // exclude overlong forms, after ED surrogates, after F0 overlong forms, and after F4 values
  // above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= s.size()) return 0;
    const unsigned char next = byte(at + i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) return 0;
    // `subpart` counts the longest valid prefix, for example E2 82 41 fails at the third byte with
    // subpart 2, so a caller skips E2 82 and resumes at 0x41.
    subpart = i + 1;
  }
  return length;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t subpart = 0;
  // Empty text is valid.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at, subpart);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string scalars;
  std::size_t subpart = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at, subpart);
    if (length == 0) return std::nullopt;
    scalars.push_back(code_point(text, at, length));
    at += length;
  }
  return scalars;
}

// Assumes `code` is a scalar value, as `decode_utf8` returns; for example 0xE9 becomes C3 A9.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t subpart = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at, subpart);
    // One replacement per maximal bad prefix rather than one per byte; `subpart` is at least 1, so
    // the loop always advances.
    if (length == 0) {
      out += replacement_character;
      at += subpart;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

// The native bytes of the path are used unchanged where they are valid.
std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = space_length(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last sequence.
    std::size_t start = end - 1;
    while (start > begin && is_continuation_byte(text[start])) --start;
    // The last sequence must be one whole space character; a bad byte or a sequence that ends
    // before `end` ends the trim.
    if (space_length(text, start) != end - start) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

namespace {

enum class Escaping {
  quoted,    // also the quote and the backslash
  names,     // also the backslash
  controls,  // every control character
  lines,     // control characters other than the line feed and the tab
};

// Separators that end a line for some readers, and the bidirectional controls, which reorder
// what follows them on screen: a name holding one could pass for another text.
bool moves_text_around(char32_t c) {
  return c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0x200E || c == 0x200F || c == 0x061C;
}

// The debugging form of each character: control characters and bytes that are not UTF-8 escaped,
// as far as `escaping` asks.
void append_debug_escaped(std::string& out, std::string_view text, Escaping escaping) {
  // Only `quoted` escapes the quote mark, `names` and `quoted` escape the backslash, and only
  // `lines` leaves line feeds and tabs as they are.
  bool quoting = escaping == Escaping::quoted;
  bool doubling = quoting || escaping == Escaping::names;
  bool keep_layout = escaping == Escaping::lines;
  std::size_t subpart = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = utf8_sequence_length(text, pos, subpart);
    if (length == 0) {
      // Invalid bytes are shown one at a time, so a truncated sequence appears as each of its
      // bytes.
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[pos]));
      ++pos;
      continue;
    }
    char32_t c = code_point(text, pos, length);
    switch (c) {
      case '"': out += quoting ? "\\\"" : "\""; break;
      case '\\': out += doubling ? "\\\\" : "\\"; break;
      case '\n': out += keep_layout ? "\n" : "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += keep_layout ? "\t" : "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || moves_text_around(c)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          out.append(text.substr(pos, length));
        }
    }
    pos += length;
  }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  append_debug_escaped(out, text, Escaping::quoted);
  return out + "\"";
}

std::string escape_controls(std::string_view text) {
  std::string out;
  append_debug_escaped(out, text, Escaping::controls);
  return out;
}

std::string escape_name(std::string_view text) {
  std::string out;
  append_debug_escaped(out, text, Escaping::names);
  return out;
}

std::string escape_terminal_controls(std::string_view text) {
  std::string out;
  append_debug_escaped(out, text, Escaping::lines);
  return out;
}

bool starts_runner_command_anywhere(std::string_view text) {
  if (text.starts_with("##[")) return true;
  // Matches the five-byte form "##vso[" with the three letters in any case, so "##VSO[task"
  // counts.
  if (text.size() < 6 || !text.starts_with("##") || text[5] != '[') return false;
  // Setting the 0x20 bit lowers an ASCII letter and gives no other byte a letter's value.
  constexpr std::string_view vso = "vso";
  for (std::size_t i = 0; i < vso.size(); ++i) {
    if ((text[2 + i] | 0x20) != vso[i]) return false;
  }
  return true;
}

namespace {

// One line, as a runner reads it: a command after the line's leading white space, or an older
// form anywhere in it.
void append_runner_line_escaped(std::string& out, std::string_view line) {
  std::size_t at = 0;
  // Leading white space includes Unicode spaces, which are copied through unchanged.
  for (std::size_t length; at < line.size() && (length = space_length(line, at)) != 0; at += length) {}
  out.append(line.substr(0, at));
  if (line.substr(at).starts_with("::")) {
    // Escaping only the first colon leaves the line readable while breaking the "::" prefix; `at`
    // then moves past it so the second colon is copied as is.
    out += "\\u{3a}";
    ++at;
  }
  for (; at < line.size(); ++at) {
    // Every "#" that starts a command is escaped, not only the first, because an older form may
    // appear anywhere in a line.
    if (line[at] == '#' && starts_runner_command_anywhere(line.substr(at))) {
      out += "\\u{23}";
    } else {
      out += line[at];
    }
  }
}

}  // namespace

std::string escape_runner_commands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;; ++at) {
    // Each CR and each LF ends a line on its own, so "\r\n" yields an empty line between them, and
    // the separator is copied back after the line.
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    append_runner_line_escaped(out, text.substr(at, end - at));
    if (end == text.size()) return out;
    out += text[end];
    // The loop's increment then steps past the separator; empty text still makes one empty line.
    at = end;
  }
}

std::string escape_log_lines(std::string_view text) {
  // Because terminal escaping keeps line feeds, the runner escaping that follows still sees the
  // same lines; a CR has already become the text \r by then.
  return escape_runner_commands(escape_terminal_controls(without_url_user_info(text)));
}

std::string replace_all(std::string_view text, std::string_view needle, std::string_view replacement) {
  // An empty needle would match everywhere, so the text comes back unchanged.
  if (needle.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // Matches are found from left to right without overlap, for example "aaa" with needle "aa" and
  // replacement "X" gives "Xa".
  for (std::size_t at; (at = text.find(needle, from)) != std::string_view::npos; from = at + needle.size()) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace quorvix::plugin_api::text
