#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 helpers for texts that come from outside (paths, snapshots, configuration).
namespace quorvix::plugin_api::text {

// Length of the well-formed UTF-8 sequence starting at byte `at` (1 to 4), or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF included); `subpart` then receives the
// length of the maximal ill-formed subpart there (at least 1), which one U+FFFD stands for.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t& subpart);
// A byte that continues a multi-byte UTF-8 sequence rather than starting a character.
inline bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool is_valid_utf8(std::string_view text);
// The Unicode scalar values of UTF-8 text; nothing when it is not UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view text);
// Appends the UTF-8 encoding of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code);
// Each maximal ill-formed subsequence becomes one U+FFFD, so the same bytes always give the same text.
std::string to_valid_utf8(std::string_view text);
// The path's bytes as text, as to_valid_utf8 shows them.
std::string path_text(const std::filesystem::path& path);
// Removes Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);
// The text between double quotes with quotes, backslashes and control
// characters escaped, as a debugging form shows it. Here and below, "control characters" also
// means the line and paragraph separators (U+2028, U+2029) and the bidirectional controls.
std::string debug_quoted(std::string_view text);
// The text with its control characters (ESC included) and bytes that are not UTF-8 escaped as the
// debugging form writes them, quotes and backslashes left as they are: for text from outside that
// is written to a terminal.
std::string escape_controls(std::string_view text);
// As escape_controls, and every backslash doubled: for a name from outside shown on one line,
// whose escaped form must never read as another name (a backslash followed by "n" as a line feed).
std::string escape_name(std::string_view text);
// As escape_controls, but line feeds and tabs stay: for text of several lines from outside that
// is written to a terminal, where only the other control characters (ESC, BEL, CR...) can do harm.
std::string escape_terminal_controls(std::string_view text);
// Whether the text begins with a command that CI runners read anywhere in a line: "##[" (the older
// form GitHub Actions still reads) or "##vso[" in any letter case (Azure Pipelines).
bool starts_runner_command_anywhere(std::string_view text);
// The text with nothing a CI runner would run as a command, its layout kept. Runners split their
// job's output into lines at "\n", "\r" and "\r\n"; a line whose start after Unicode white space is
// "::" has that first ":" written as "\u{3a}", and the first "#" of every "##[" and "##vso[" (any
// case) is written as "\u{23}". A markdown heading "## x" stays as it is.
std::string escape_runner_commands(std::string_view text);
// For the program's own standard error: URLs without their user information (a token cargo
// quoted from another project's manifest), then escape_terminal_controls and
// escape_runner_commands, so a name from the tree that holds a line feed never gives the runner a
// command.
std::string escape_log_lines(std::string_view text);
// Every occurrence of `needle`, left to right and without overlaps, replaced; the inserted text is
// not searched again. An empty needle changes nothing.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view replacement);

}  // namespace quorvix::plugin_api::text
