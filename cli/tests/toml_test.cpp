/*
 * Tests the project's TOML reader, toml::parse, covering the value forms including the 1.1
 * additions, the table definitions it allows, the exact messages of its rejections and size
 * limits, and the key-free `unquoted` messages. It also checks where errors are placed and how
 * render_error and render_position draw them. syntax_error turns a parse into its message, so
 * accepting and rejecting cases can share one comparison.
 */
#include "config/toml.hpp"

#include <gtest/gtest.h>

namespace toml = quorvix::cli::toml;

namespace {

// Returns the SyntaxError message, or an empty string when the text parses; any other exception
// propagates and fails the test.
std::string syntax_error(const std::string& text) {
  try {
    toml::parse(text);
  } catch (const toml::SyntaxError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(Toml, ReadsTheValueForms) {
  auto root = toml::parse(
      "a = \"x\\ty\\u00e9\"\n"
      "b = 'C:\\raw'\n"
      "c = \"\"\"\nline\\\n   joined\"\"\"\"\n"
      "d = 0xff\n"
      "e = 1_000\n"
      "f = -9223372036854775808\n"
      "g = 18446744073709551615\n"
      "h = 1e3\n"
      "i = [1, 'two', [3]]\n"
      "j = { k.l = true }\n"
      "m = 1979-05-27 07:32:00Z\n"
      "[[n]]\n[[n]]\no = 1\n");
  EXPECT_EQ(root.find("a")->text, "x\ty\u00e9");
  EXPECT_EQ(root.find("b")->text, "C:\\raw");
  // The backslash at the line end joins "line" to "joined" and skips the indent. Of the four
  // closing quotes, the last three end the string, so one quote stays in the value.
  EXPECT_EQ(root.find("c")->text, "linejoined\"");
  EXPECT_EQ(root.find("d")->integer, 255);
  EXPECT_EQ(root.find("e")->integer, 1000);
  EXPECT_EQ(root.find("f")->integer, INT64_MIN);
  // UINT64_MAX is accepted, so the integer field holds more than 64 signed bits; the comparison is
  // done in __int128.
  EXPECT_EQ(root.find("g")->integer, static_cast<__int128>(UINT64_MAX));
  EXPECT_EQ(root.find("h")->floating, 1000.0);
  EXPECT_EQ(root.find("i")->items.size(), 3u);
  EXPECT_TRUE(root.find("j")->find("k")->find("l")->boolean);
  EXPECT_EQ(root.find("m")->kind, toml::Kind::datetime);
  EXPECT_EQ(root.find("m")->text, "1979-05-27 07:32:00Z");
  // Two [[n]] headers append two tables to one array.
  EXPECT_EQ(root.find("n")->items.size(), 2u);
}

TEST(Toml, ReadsTheTomlOneDotOneForms) {
  struct Case {
    std::string text;
    toml::Kind kind;
    std::string value;
  };
  // Times written without seconds gain ":00", and offsets and separators are kept as written.
  const Case cases[] = {
      {"a = \"\\e[1m\"\n", toml::Kind::string, "\x1b[1m"},
      {"a = \"\\x41\\xe9\\x00\"\n", toml::Kind::string, std::string("A\u00e9\0", 4)},
      {"a = \"\"\"\\xFF\\e\"\"\"\n", toml::Kind::string, "\u00ff\x1b"},
      {"a = 07:32\n", toml::Kind::datetime, "07:32:00"},
      {"a = 1979-05-27 07:32Z\n", toml::Kind::datetime, "1979-05-27 07:32:00Z"},
      {"a = 1979-05-27T07:32-08:00\n", toml::Kind::datetime, "1979-05-27T07:32:00-08:00"},
  };
  for (const auto& [text, kind, value] : cases) {
    const toml::Value root = toml::parse(text);
    EXPECT_EQ(root.find("a")->kind, kind) << text;
    EXPECT_EQ(root.find("a")->text, value) << text;
  }
  // An inline table over several lines, with comments and trailing commas.
  const toml::Value root = toml::parse(
      "a = {\n  path = \"../a\", # beside us\n  b = [1,\n  ],\n}\n"
      "c = { x = 1 # first\n  , y = 2 }\n"
      "d = {\n}\n");
  EXPECT_EQ(root.find("a")->find("path")->text, "../a");
  EXPECT_EQ(root.find("a")->find("b")->items.size(), 1u);
  EXPECT_EQ(root.find("c")->find("y")->integer, 2);
  EXPECT_TRUE(root.find("d")->entries.empty());
}

TEST(Toml, AcceptsTheTableDefinitionsTomlAllows) {
  // These define a parent after its child, extend a dotted-key table with a subtable, and give
  // each array-of-tables element its own [x.y].
  for (const char* text : {
           "[a.b.c]\n[a]\nx = 1\n",
           "[fruit]\napple.color = 'red'\n[fruit.apple.texture]\nsmooth = true\n",
           "a.b = 1\na.c = 2\n",
           "[[x]]\n[x.y]\nz = 1\n[[x]]\n[x.y]\nz = 2\n",
       }) {
    EXPECT_EQ(syntax_error(text), "") << text;
  }
}

TEST(Toml, RejectsMalformedAndHostileDocuments) {
  // 18446744073709551616 is UINT64_MAX + 1, so it fits the parser but not 64 bits, while the
  // 43-digit value overflows the parser itself. The loop writes 0 through 1000000, which is
  // 1000001 values, one past the limit. Replacing 298 of 300 'a's with 149 dots yields "a", 149
  // dots and "a"; the empty parts between the dots fail as "expected a key".
  const std::pair<std::string, std::string> cases[] = {
      {"a = 1\na = 2\n", "duplicate key `a`"},
      {"[a]\n[a]\n", "duplicate table `a`"},
      {"[fruit]\napple.color = 1\n[fruit.apple]\n", "duplicate table `apple`"},
      {"a = {b = 1}\na.c = 2\n", "cannot extend `a` with a dotted key"},
      {"a = [1]\n[[a]]\n", "duplicate key `a`"},
      {"a = 99999999999999999999999999999999999999999\n", "integer number overflowed"},
      {"a = 18446744073709551616\n", "integer number does not fit in 64 bits"},
      {"a = -9223372036854775809\n", "integer number does not fit in 64 bits"},
      {"a = 1e999\n", "floating-point number overflowed"},
      {"a = 01\n", "invalid value"},
      {"a = 1__0\n", "invalid value"},
      {"a = 2023-02-30\n", "invalid value"},
      {"a = \"open\n", "unterminated string"},
      {"a = \"\\q\"\n", "invalid escape sequence"},
      {"a = \"\\uD800\"\n", "invalid unicode scalar value in escape"},
      {"a = \"\\x4\"\n", "invalid unicode escape"},
      {"a = 1 b = 2\n", "expected a line break after the entry"},
      {"a = \"\xff\"\n", "invalid UTF-8 in the document"},
      {"a = " + std::string(200, '[') + std::string(200, ']') + "\n", "values are nested too deeply"},
      {"a = [" + [] {
         std::string values;
         for (int number = 0; number <= 1'000'000; ++number) values += "0,";
         return values;
       }() + "]\n",
       "more than 1000000 values"},
      {std::string(300, 'a').replace(1, 298, std::string(149, '.').insert(0, "")) + " = 1\n", "expected a key"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(syntax_error(text), message) << text;
}

// The same failures told for a document none of whose text may be shown.
TEST(Toml, UnquotedMessagesNameNoKeyOfTheDocument) {
  // The `unquoted` text names the failure without the key, which is why the dotted-key case
  // differs from its quoted form.
  const std::pair<std::string, std::string> cases[] = {
      {"tok_SECRET = 1\ntok_SECRET = 2\n", "duplicate key"},
      {"tok_SECRET = [1]\n[[tok_SECRET]]\n", "duplicate key"},
      {"[tok_SECRET]\n[tok_SECRET]\n", "duplicate table"},
      {"tok_SECRET = 1\n[tok_SECRET.b]\n", "cannot extend the key here: it is not a table"},
      {"tok_SECRET = {b = 1}\ntok_SECRET.c = 2\n", "cannot extend the key here with a dotted key"},
      {"tok_SECRET = \"open\n", "unterminated string"},
  };
  for (const auto& [text, unquoted] : cases) {
    try {
      toml::parse(text);
      ADD_FAILURE() << text;
    } catch (const toml::SyntaxError& error) {
      EXPECT_EQ(error.unquoted, unquoted) << text;
    }
  }
}

TEST(Toml, InvalidUtf8IsPlacedAtTheFirstBadByte) {
  // Byte offsets: in `a = "x`, the quote sits at 4 and x at 5, so 0x80 is at 6. A truncated
  // three-byte sequence is placed at its first byte, 5. After "# " and the two bytes of é, 0xff is
  // at 4.
  for (const auto& [text, offset] : {std::pair<std::string, std::size_t>{"a = \"x\x80\"\n", 6},
                                     {"a = \"\xe2\x82\"\n", 5}, {"# \xc3\xa9\xff\n", 4}}) {
    try {
      toml::parse(text);
      ADD_FAILURE() << text;
    } catch (const toml::SyntaxError& error) {
      EXPECT_EQ(error.span.begin, offset) << text;
    }
  }
}

TEST(Toml, ErrorBlockCountsColumnsInCharactersAndCaretsInBytes) {
  // In "näme", ä takes two bytes, so the quote is at byte 9 of the line but character column 8.
  // The span is four bytes (quote, two for é, quote), giving four carets under three characters.
  std::string text = "x = 1\nnäme = \"é\" # ü\n";
  auto begin = text.find("\"é\"");
  EXPECT_EQ(toml::render_error(text, {begin, begin + 4}, "boom"),
            "TOML parse error at line 2, column 8\n"
            "  |\n"
            "2 | näme = \"é\" # ü\n"
            "  |        ^^^^\n"
            "boom\n");
  // render_position gives the same header and message without the source excerpt.
  EXPECT_EQ(toml::render_position(text, {begin, begin + 4}, "boom"), "TOML parse error at line 2, column 8\nboom\n");
}

TEST(Toml, ErrorBlockCutsCaretsAtTheLineEndAndShowsAtLeastOne) {
  std::string text = "[table]\nkey = 1\n";
  EXPECT_EQ(toml::render_error(text, {0, text.size()}, "m"),
            "TOML parse error at line 1, column 1\n  |\n1 | [table]\n  | ^^^^^^^\nm\n");
  EXPECT_EQ(toml::render_error(text, {7, 7}, "m"),
            "TOML parse error at line 1, column 8\n  |\n1 | [table]\n  |        ^\nm\n");
}
