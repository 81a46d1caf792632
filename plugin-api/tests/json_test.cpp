#include "quorvix/plugin_api/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "quorvix/plugin_api/error.hpp"

namespace json = quorvix::plugin_api::json;
using quorvix::plugin_api::Error;
using Kind = json::Value::Kind;

namespace {

std::string parse_error(std::string_view text) {
  try {
    json::parse(text);
  } catch (const Error& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace

TEST(JsonText, RoundTripsByteForByteInBothLayouts) {
  const std::string indented = R"({
  "Zeta": -0.0,
  "alpha": [
    1,
    -2,
    2.0,
    1e+21,
    0.1,
    18446744073709551615,
    -9223372036854775808
  ],
  "empty_array": [],
  "empty_object": {},
  "fan_in": true,
  "fan_out": false,
  "fan_out_external": null,
  "nested": {
    "text": "quote \" backslash \\ tab \t nul \u0000 unit \u001f é → </script>"
  }
})";
  json::Value value = json::parse(indented);
  EXPECT_EQ(json::write_indented(value), indented);
  std::string compact = json::write_compact(value);
  const std::string compact_start = R"({"Zeta":-0.0,"alpha":[1,-2,2.0,1e+21,0.1,18446744073709551615,)";
  EXPECT_EQ(compact.substr(0, compact_start.size()), compact_start);
  EXPECT_EQ(json::write_compact(json::parse(compact)), compact);
  EXPECT_EQ(json::write_indented(json::parse(compact)), indented);
}

TEST(JsonText, ObjectKeysComeOutInByteOrderWhateverTheInsertionOrder) {
  json::Object object;
  for (const char* key : {"fan_out_external", "é", "alpha", "fan_out", "Zeta", "fan_in"}) {
    object.set(key, json::Value::integer(1));
  }
  object.set("alpha", json::Value::integer(2));  // replaces
  EXPECT_EQ(json::write_compact(json::Value(object)),
            R"({"Zeta":1,"alpha":2,"fan_in":1,"fan_out":1,"fan_out_external":1,"é":1})");
  EXPECT_TRUE(object.erase("é"));
  EXPECT_FALSE(object.erase("é"));
  EXPECT_EQ(object.find("missing"), nullptr);
}

TEST(JsonText, RepeatedKeyKeepsItsLastValue) {
  EXPECT_EQ(json::write_compact(json::parse(R"({"b":1,"a":2,"b":3,"a":4})")), R"({"a":4,"b":3})");
}

TEST(JsonText, NumbersKeepIntegersAndFloatsApart) {
  struct Case {
    const char* text;
    Kind kind;
  };
  for (const Case& c : {Case{"0", Kind::unsigned_integer}, Case{"18446744073709551615", Kind::unsigned_integer},
                        Case{"18446744073709551616", Kind::floating}, Case{"-1", Kind::negative_integer},
                        Case{"-9223372036854775808", Kind::negative_integer},
                        Case{"-9223372036854775809", Kind::floating}, Case{"-0", Kind::floating},
                        Case{"2.0", Kind::floating}, Case{"1e3", Kind::floating}, Case{"1E-400", Kind::floating}}) {
    EXPECT_EQ(json::parse(c.text).kind(), c.kind) << c.text;
  }
  json::Value negative_zero = json::parse("-0");
  EXPECT_TRUE(std::signbit(negative_zero.as_float()));
  EXPECT_EQ(json::write_compact(negative_zero), "-0.0");
  EXPECT_EQ(json::parse("18446744073709551616").as_float(), 18446744073709551616.0);
  EXPECT_EQ(json::write_compact(json::Value::integer(3)), "3");
  EXPECT_EQ(json::write_compact(json::Value::floating(3.0)), "3.0");
}

TEST(JsonText, FloatsAreShortestRoundTripWithFractionOnIntegralValues) {
  struct Case {
    double number;
    const char* text;
  };
  for (const Case& c : {Case{3.0, "3.0"}, Case{100.0, "100.0"}, Case{-0.0, "-0.0"}, Case{0.0, "0.0"},
                        Case{0.1, "0.1"}, Case{20.5, "20.5"}, Case{0.1 + 0.2, "0.30000000000000004"},
                        Case{1e21, "1e+21"}, Case{1.5e-7, "1.5e-7"}, Case{1e-6, "0.000001"}, Case{-2.5e-5, "-0.000025"}, Case{5e-324, "5e-324"},
                        Case{1.7976931348623157e308, "1.7976931348623157e+308"},
                        Case{123456789012345680000.0, "123456789012345680000.0"}, Case{1e20, "100000000000000000000.0"},
                        Case{-1234.5, "-1234.5"}}) {
    EXPECT_EQ(json::float_text(c.number), c.text);
    json::Value back = json::parse(c.text);
    ASSERT_TRUE(back.is_float()) << c.text;
    EXPECT_EQ(back.as_float(), c.number) << c.text;
  }
}

TEST(JsonText, NonFiniteFloatsBecomeNull) {
  EXPECT_TRUE(json::Value::floating(std::numeric_limits<double>::quiet_NaN()).is_null());
  EXPECT_TRUE(json::Value::floating(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(json::Value::floating(-std::numeric_limits<double>::infinity()).is_null());
}

TEST(JsonText, StringsEscapeOnlyQuotesBackslashesAndControls) {
  EXPECT_EQ(json::write_compact(json::Value("a\"b\\c\b\f\n\r\t\x01\x1f é/")),
            R"("a\"b\\c\b\f\n\r\t\u0001\u001f é/")");
  EXPECT_EQ(json::parse(R"("\u00e9\ud83d\ude00\/")").as_string(), "é😀/");
}

TEST(JsonText, RunnerCommandsInStringsAreEscapedAndReadBackUnchanged) {
  json::Object object;
  object.set("key ##[error]x", json::Value("a ##[warning]b ##VsO[task.setvariable]c ## heading #[x] ###[y]"));
  const json::Value value(std::move(object));
  for (const std::string& written : {json::write_compact(value), json::write_indented(value)}) {
    EXPECT_NE(written.find(R"("key \u0023#[error]x")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"(a \u0023#[warning]b \u0023#VsO[task.setvariable]c ## heading #[x] #\u0023#[y])"),
              std::string::npos)
        << written;
    EXPECT_EQ(json::parse(written), value) << written;
  }
}

TEST(JsonText, IndentedLayoutOfNestedAndEmptyContainers) {
  EXPECT_EQ(json::write_indented(json::parse(R"({"a":[1,{}],"b":{"c":[]}})")),
            "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": {\n    \"c\": []\n  }\n}");
  EXPECT_EQ(json::write_indented(json::parse("[]")), "[]");
  EXPECT_EQ(json::write_indented(json::parse("7")), "7");
}

TEST(JsonText, ReaderErrorsNameTheirPosition) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   \n", "EOF while parsing a value at line 2 column 0"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulL", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"[\n  1,\n  x]", "expected value at line 3 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"[1e999]", "number out of range at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 2"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xf4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xe2\x82\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xe2\x82", "EOF while parsing a string at line 1 column 2"},
      {"\"\xff", "EOF while parsing a string at line 1 column 2"},
      {"\"\\ud83d", "EOF while parsing a string at line 1 column 7"},
      {"\"\\ud83d\\", "EOF while parsing a string at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"\"é\" x", "trailing characters at line 1 column 5"},
      {"{}\n\n}", "trailing characters at line 3 column 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

TEST(JsonText, NestingIsLimited) {
  std::string ok = std::string(json::max_depth, '[') + std::string(json::max_depth, ']');
  EXPECT_NO_THROW(json::parse(ok));
  std::string deep = std::string(json::max_depth + 1, '[') + std::string(json::max_depth + 1, ']');
  EXPECT_EQ(parse_error(deep), "recursion limit exceeded at line 1 column 129");
  // Hostile input: far deeper than any stack allows, objects and arrays mixed, unterminated.
  std::string hostile;
  for (int i = 0; i < 1000000; ++i) hostile += i % 2 ? "{\"a\":" : "[";
  EXPECT_EQ(parse_error(hostile).rfind("recursion limit exceeded at line 1 column ", 0), 0u);
}
