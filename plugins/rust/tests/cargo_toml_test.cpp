#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cargo_toml.hpp"
#include "toml_depth.hpp"

namespace quorvix::plugin_rust {
namespace {

namespace json = plugin_api::json;

std::string repeated(const std::string& part, std::size_t times, const std::string& separator) {
  std::string text;
  for (std::size_t index = 0; index < times; ++index) text += (index ? separator : "") + part;
  return text;
}

const TomlReading kKeepAll{[](std::span<const std::string_view>) { return true; }, [](std::string_view) {}};

TEST(CargoToml, ReadsTheTomlOnePointOneThatCargoReads) {
  const json::Object manifest = read_cargo_toml(
      "[dependencies]\n"
      "a = {\n  path = \"../a\", # the sibling\n  features = [\"x\"],\n}\n"
      "[package.metadata]\n"
      "escapes = \"\\e\\x41\"\n"
      "built = 07:32\n"
      "description = \"\"\"\\\n  \u0160\u00e1rka\"\"\"\n",
      kKeepAll);
  const json::Value* a = manifest.find("dependencies")->as_object().find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->as_object().find("path")->as_string(), "../a");
  EXPECT_EQ(a->as_object().find("features")->as_array().front().as_string(), "x");
  const json::Object& metadata = manifest.find("package")->as_object().find("metadata")->as_object();
  EXPECT_EQ(metadata.find("escapes")->as_string(), "\x1b" "A");
  // A line-ending backslash trims white space up to the first letter, here one outside ASCII.
  EXPECT_EQ(metadata.find("description")->as_string(), "\u0160\u00e1rka");
  // Values that name no file are kept as keys only.
  EXPECT_TRUE(metadata.find("built")->is_null());
}

TEST(CargoToml, TextThatIsNoTomlIsRefusedWithItsPlaceOnly) {
  struct Case {
    const char* text;
    std::size_t line;
    std::size_t column;
  };
  const std::vector<Case> cases{
      {"[package]\nname = \"x\"\nhttps://bot:token@example.com\n", 3, 6},
      // The parser asserts what this header breaks.
      {"version = 4\n[[\n[[package", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      read_cargo_toml(c.text, kKeepAll);
      ADD_FAILURE() << "read";
    } catch (const CargoTomlError& error) {
      EXPECT_EQ(error.place.line, c.line);
      EXPECT_EQ(error.place.column, c.column);
      EXPECT_THAT(error.what(), testing::Not(testing::HasSubstr("token")));
    }
  }
}

TEST(CargoToml, KeepsTheValuesAskedForAndHandsOnEveryKeyAndString) {
  std::vector<std::string> texts;
  const TomlReading reading{[](std::span<const std::string_view> path) { return path.front() == "kept"; },
                            [&](std::string_view text) { texts.emplace_back(text); }};
  const json::Object document = read_cargo_toml(
      "left = { out = [\"a\", { deep = \"b\" }] }\n"
      "[kept]\n"
      "list = [\"c\", [\"d\"], { inner = \"e\" }, 1]\n"
      "table = { f = \"g\" }\n",
      reading);
  EXPECT_EQ(document.find("left"), nullptr);
  const json::Object& kept = document.find("kept")->as_object();
  // Within an array only strings are kept.
  EXPECT_EQ(kept.find("list")->as_array(),
            (json::Array{"c", {}, {}, {}}));
  EXPECT_EQ(kept.find("table")->as_object().find("f")->as_string(), "g");
  std::sort(texts.begin(), texts.end());
  EXPECT_THAT(texts, testing::ElementsAre("a", "b", "c", "d", "deep", "e", "f", "g", "inner", "kept", "left", "list",
                                          "out", "table"));
}

TEST(TomlDepth, NestingIsBoundedFromThePunctuationBeforeParsing) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::size_t> column;  // on the last line, where a fourth table or array opens
  };
  const std::vector<Case> cases{
      {"dotted key", "a.b.c.d = 1\na.b.c.d.e = 1", 8},
      {"header", "[a.b.c.d]", 7},
      {"key under a header", "[a.b]\nc.d = 1\nc.d.e = 1", 4},
      {"array of tables in a table", "[[a.b]]\nc.d = 1", 2},
      {"inline tables and arrays", "a = { b = [{ c = 1 }] }\na = { b = [{ c = [1] }] }", 18},
      {"a later header starts from the root", "[a.b.c]\n[[d]]\ne.f = 1", std::nullopt},
      {"dots in strings and comments", "a = \"b.c.d.e\" # f.g.h.i\nb = '''\n.[.{.[\n'''\n\"c.d\".e = 1",
       std::nullopt},
      {"floats side by side", "a = [" + repeated("1.5", 100, ", ") + "]", std::nullopt},
      {"many tables of a lock file", repeated("[[package]]\nname = \"x\"\ndependencies = [\n \"y 1.0.0\",\n]", 1000, "\n"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto place = place_too_deep(c.text, 3);
    ASSERT_EQ(place.has_value(), c.column.has_value());
    if (!place) continue;
    EXPECT_EQ(place->line, static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n') + 1));
    EXPECT_EQ(place->column, *c.column);
  }
}

TEST(TomlParts, AreCountedFromThePunctuationOutsideStringsAndComments) {
  const struct {
    std::string_view text;
    std::size_t parts;
  } cases[] = {
      {"a = 1\nb.c = [1, 2.5, { d = 'x' }]\n", 9},
      {"a = \"[{.,=\" # ,,,,\nb = '''\n[[\n'''\n", 2},
      {"[[package]]\nname = \"x\"\n", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(count_toml_parts(c.text), c.parts) << c.text;
}

}  // namespace
}  // namespace quorvix::plugin_rust
