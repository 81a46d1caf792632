#include "quorvix/plugin_api/text.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace text = quorvix::plugin_api::text;

TEST(Text, Utf8ValidityAndReplacement) {
  struct Case {
    std::string_view bytes;
    bool valid;
    std::string_view shown;
  };
  const Case cases[] = {
      {"plain \xc3\xa9 \xf0\x9f\x98\x80", true, "plain \xc3\xa9 \xf0\x9f\x98\x80"},
      {"\xed\xa0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate: no valid prefix
      {"\xc0\xaf", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong form
      {"a\xf0\x9f\x98", false, "a\xEF\xBF\xBD"},                         // a cut sequence is one subpart
      {"\xf0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                      // 0x80 cannot follow 0xF0
      {"a\xff" "b", false, "a\xEF\xBF\xBD" "b"},
      {"\xf4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(text::to_valid_utf8(c.bytes), c.shown) << c.bytes;
  }
}

TEST(Text, TrimsUnicodeSpaceOnly) {
  EXPECT_EQ(text::trim_unicode_space("\xe3\x80\x80 \t\nnull\xc2\xa0\r\n"), "null");
  EXPECT_EQ(text::trim_unicode_space("\xc2\xa0"), "");
  EXPECT_EQ(text::trim_unicode_space("x\xe2\x80\x8b"), "x\xe2\x80\x8b");  // zero-width space is no White_Space
  EXPECT_EQ(text::trim_unicode_space(" \xff "), "\xff");
}

TEST(Text, DebugQuotedEscapes) {
  EXPECT_EQ(text::debug_quoted("Rust"), "\"Rust\"");
  EXPECT_EQ(text::debug_quoted("a\"b\\c\n\t\x01\x7f\xff\xc3\xa9"), "\"a\\\"b\\\\c\\n\\t\\u{1}\\u{7f}\\xFF\xc3\xa9\"");
}

TEST(Text, EscapeControlsLeavesQuotesAndBackslashes) {
  EXPECT_EQ(text::escape_controls("a\"b\\c\n\t\x1b[31m\x7f\xc2\x9b\x9b\xc3\xa9"),
            "a\"b\\c\\n\\t\\u{1b}[31m\\u{7f}\\u{9b}\\x9B\xc3\xa9");
}

TEST(Text, EscapeNameDoublesBackslashesSoNoTwoNamesLookAlike) {
  EXPECT_EQ(text::escape_name("a\"b\\nc\n\x1b\xff"), "a\"b\\\\nc\\n\\u{1b}\\xFF");
  EXPECT_NE(text::escape_name("a\\nb"), text::escape_name("a\nb"));
}

// Line and paragraph separators end a line for some readers, and the bidirectional controls
// reorder what follows them on screen: each is escaped like the control characters.
TEST(Text, EveryEscapingCoversSeparatorsAndBidirectionalControls) {
  const std::string_view hidden[] = {
      "\u2028", "\u2029", "\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066",
      "\u2067", "\u2068", "\u2069", "\u200E", "\u200F", "\u061C",
  };
  const std::string_view shown[] = {
      "\\u{2028}", "\\u{2029}", "\\u{202a}", "\\u{202b}", "\\u{202c}", "\\u{202d}", "\\u{202e}",
      "\\u{2066}", "\\u{2067}", "\\u{2068}", "\\u{2069}", "\\u{200e}", "\\u{200f}", "\\u{61c}",
  };
  for (std::size_t i = 0; i < std::size(hidden); ++i) {
    std::string name = "a" + std::string(hidden[i]) + "b";
    std::string escaped = "a" + std::string(shown[i]) + "b";
    EXPECT_EQ(text::escape_name(name), escaped) << escaped;
    EXPECT_EQ(text::escape_controls(name), escaped) << escaped;
    EXPECT_EQ(text::escape_terminal_controls(name), escaped) << escaped;
    EXPECT_EQ(text::debug_quoted(name), "\"" + escaped + "\"") << escaped;
  }
  // Neighbours that change no line or direction stay as they are.
  EXPECT_EQ(text::escape_name("\u200D\u2027\u202F\u2070\u061B"), "\u200D\u2027\u202F\u2070\u061B");
}

TEST(Text, EscapeTerminalControlsKeepsLineFeedsAndTabs) {
  EXPECT_EQ(text::escape_terminal_controls("a\n\tb\x1b]0;x\x07\r\x7f\xc2\x9b\x9b\"\\"), "a\n\tb\\u{1b}]0;x\\u{7}\\r\\u{7f}\\u{9b}\\x9B\"\\");
}

TEST(Text, EscapeLogLinesKeepsCiRunnersFromReadingCommands) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unable to update /t/x\n::warning::INJECTED", "unable to update /t/x\n\\u{3a}:warning::INJECTED"},
      {"a\n  \t::add-mask::x\n##vso[task.prependpath]/t\n##[error]x",
       "a\n  \t\\u{3a}:add-mask::x\n\\u{23}#vso[task.prependpath]/t\n\\u{23}#[error]x"},
      {"::first line", "\\u{3a}:first line"},
      {"key :: value ## note\n: one colon\n# one hash\n", "key :: value ## note\n: one colon\n# one hash\n"},
      {"a\r::b\x1b", "a\\r::b\\u{1b}"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(text::escape_log_lines(text), escaped) << text;
}

TEST(Text, EscapeRunnerCommandsLeavesNoLineARunnerRuns) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // "::" after any Unicode white space at a line's start, lines ending at \n, \r or \r\n
      {"a\n\u00a0::error::x", "a\n\u00a0\\u{3a}:error::x"},
      {"a\r\u3000\u2003\t\v\f ::warning::x\r\n\u0085\u205f::add-mask::y",
       "a\r\u3000\u2003\t\v\f \\u{3a}:warning::x\r\n\u0085\u205f\\u{3a}:add-mask::y"},
      {"::first\n::", "\\u{3a}:first\n\\u{3a}:"},
      // "##[" and "##vso[" in any case, anywhere in a line, each one
      {"a ##[error]x ##[group]y\nb###[z]", "a \\u{23}#[error]x \\u{23}#[group]y\nb#\\u{23}#[z]"},
      {"p ##vso[task.setvariable]x ##VSO[a] ##vSo[b]",
       "p \\u{23}#vso[task.setvariable]x \\u{23}#VSO[a] \\u{23}#vSo[b]"},
      // what runners leave alone stays
      {"## heading\n# one\n: one\nkey :: value\n\u200b::x ##vs[ ##vso ##\xff[ #[",
       "## heading\n# one\n: one\nkey :: value\n\u200b::x ##vs[ ##vso ##\xff[ #["},
      // the github format's own command line, were it passed through, would be escaped
      {"::error file=src/a.js,line=1,title=t::m", "\\u{3a}:error file=src/a.js,line=1,title=t::m"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(text::escape_runner_commands(text), escaped) << text;
}

TEST(Text, ReplaceAllLeftToRightWithoutRescanning) {
  EXPECT_EQ(text::replace_all("a<b<<c", "<", "\\u003c"), "a\\u003cb\\u003c\\u003cc");
  EXPECT_EQ(text::replace_all("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(text::replace_all("{x}{x}", "{x}", "{x}{x}"), "{x}{x}{x}{x}");
  EXPECT_EQ(text::replace_all("<\\/\\/", "<\\/", "</"), "</\\/");
  EXPECT_EQ(text::replace_all("same", "", "x"), "same");
  EXPECT_EQ(text::replace_all("", "a", "b"), "");
}
