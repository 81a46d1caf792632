/*
 * Tests for annotate, set_metric and metric_specs. Each test in the Annotate fixture gets its own
 * temporary directory, writes source files into it, and builds file nodes whose ids are their full
 * paths. annotate takes the nodes and a map from ids to real paths, fills in their attribute maps,
 * and returns a count that each test compares with how many of the given files it expects to be
 * measured. The tests then compare whole attribute maps with hand-worked values, so a stale key or
 * a stray zero fails as surely as a wrong number. set_metric and metric_specs are checked on their
 * own, for the numeric rule and the catalogue's shape.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorvix/complexity/annotate.hpp"
#include "quorvix/complexity/metric_specs.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::complexity {
namespace {

namespace fs = std::filesystem;
using plugin_api::AttrMap;
using plugin_api::Node;

class Annotate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep concurrent runs of the suite, and different tests,
    // out of each other's files.
    dir_ = fs::temp_directory_path() / ("quorvix-annotate-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode writes the text byte for byte, so carriage returns and a missing final newline
  // reach the file as given. The temporary stream closes at the end of the statement, so the file
  // is complete before annotate reads it.
  Node file_node(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return Node{path.string(), "file", name, std::nullopt, {}};
  }

  fs::path dir_;
};

// One measured file: its name, whose extension picks the language, its text, and the complete
// attribute map expected after annotate.
struct LanguageCase {
  const char* file;
  const char* source;
  AttrMap expected;
};

// Every value below was worked out by hand from the syntax tree of the source.
TEST_F(Annotate, WritesEveryMetricPerLanguage) {
  // Keys missing from a map are metrics whose value is zero or not finite, which set_metric leaves
  // out: t.rs has no blank line, and one.mjs has no mi.
  const LanguageCase cases[] = {
      {"t.py",
       "# head\n\ndef f(a, b):\n    \"\"\"Doc.\"\"\"\n    if a and b or a:\n        return 1\n    g = lambda x: x\n"
       "    return g(b)\n# tail\n\n",
       {{"cyclomatic", 5}, {"cognitive", 3}, {"exits", 2}, {"args", 2}, {"closures", 1}, {"mi", 110.166},
        {"mi_sei", 121.26}, {"sloc", 5}, {"lloc", 5}, {"cloc", 3}, {"blank", 2}, {"length", 20},
        {"vocabulary", 13}, {"volume", 74.008}, {"effort", 518.061}, {"time", 28.781}, {"bugs", 0.0215}}},
      {"t.rs",
       "\n// lead\n/// Doc.\nfn f(a: i32, b: bool) -> i32 {\n    let c = |x| x + 1; // trailing\n"
       "    if b && a > 0 || !b {\n        return c(a);\n    } else if a < 0 {\n        loop { break; }\n    }\n"
       "    'o: for i in 0..a {\n        continue 'o;\n    }\n    a\n}\n/* tail */\n",
       // The leading blank line lies before the root node, so no line is blank.
       {{"cyclomatic", 9}, {"cognitive", 6}, {"exits", 2}, {"args", 2}, {"closures", 1}, {"mi", 96.194},
        {"mi_sei", 99.863}, {"sloc", 12}, {"lloc", 7}, {"cloc", 4}, {"length", 53}, {"vocabulary", 29},
        {"volume", 257.472}, {"effort", 6007.703}, {"time", 333.761}, {"bugs", 0.11}}},
      {"t.ts",
       "/* head */\n\ninterface P { x: number }\nclass K {\n  m(a: number, b: number): number {\n    if (a > b) {\n"
       "      return a;\n    } else if (a < b) {\n      return b;\n    } else {\n      return 0;\n    }\n  }\n}\n"
       "const f = (s: string) => s.length;\n[1, 2].map(v => v && !v || v);\nfunction* g() { yield 1; }\n// tail\n\n",
       {{"cyclomatic", 11}, {"cognitive", 5}, {"exits", 3}, {"args", 3}, {"closures", 2}, {"mi", 90.029},
        {"mi_sei", 79.39}, {"sloc", 15}, {"lloc", 12}, {"cloc", 2}, {"blank", 2}, {"length", 72},
        {"vocabulary", 35}, {"volume", 369.308}, {"effort", 6401.345}, {"time", 355.63}, {"bugs", 0.114}}},
      {"t.tsx", "// c\nconst A = (p: P) => <div title=\"t\">{p.x && \"y\"}</div>;\n\n",
       {{"cyclomatic", 3}, {"cognitive", 1}, {"args", 1}, {"mi", 129.013}, {"mi_sei", 149.724}, {"sloc", 1},
        {"cloc", 1}, {"blank", 1}, {"length", 22}, {"vocabulary", 18}, {"volume", 91.738}, {"effort", 573.364},
        {"time", 31.853}, {"bugs", 0.023}}},
      {"t.js",
       "// head\nfunction outer(p) {\n  function inner() {\n    if (p) { return 1; }\n  }\n"
       "  run(function named() {}, function () {});\n  return { h: (q) => q };\n}\n",
       {{"cyclomatic", 7}, {"cognitive", 2}, {"exits", 2}, {"args", 2}, {"closures", 1}, {"mi", 109.605},
        {"mi_sei", 109.175}, {"sloc", 7}, {"lloc", 9}, {"cloc", 1}, {"length", 37}, {"vocabulary", 17},
        {"volume", 151.236}, {"effort", 850.703}, {"time", 47.261}, {"bugs", 0.0299}}},
      // One line without a final newline: the span is 0, so the maintainability index is not
      // finite and the blank count comes out as -1.
      {"one.mjs", "let x = a ? b && c : !d || e",
       {{"cyclomatic", 4}, {"cognitive", 3}, {"sloc", 1}, {"blank", -1}, {"length", 13}, {"vocabulary", 13},
        {"volume", 48.105}, {"effort", 168.37}, {"time", 9.353}, {"bugs", 0.0101}}},
  };
  std::vector<Node> nodes;
  // Nodes are made in the order of cases, so index i pairs a node with its expected map.
  for (const auto& c : cases) nodes.push_back(file_node(c.file, c.source));
  nodes.front().attributes["tloc"] = std::int64_t{4};  // a stale value that must go
  // All six files are measured, so the count equals the number of cases.
  EXPECT_EQ(annotate(nodes, {}), std::size(cases));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Whole maps are compared, so the tloc set on the first node must be gone for that case to
    // pass.
    EXPECT_EQ(nodes[i].attributes, cases[i].expected) << cases[i].file;
  }
}

TEST_F(Annotate, SkipsWhatCannotBeMeasured) {
  // From index 1 to 6 the nodes name a missing file, extensions in upper or mixed case, a name
  // that is only an extension, an unknown extension and none at all; the results show none of them
  // is measured, while module.py at index 7 is.
  std::vector<Node> nodes = {
      Node{"ext:serde", "external", "serde", std::nullopt, {}},
      Node{(dir_ / "missing.py").string(), "file", "missing", std::nullopt, {}},
      file_node("upper.RS", "fn f() {}\n"),
      file_node("upper.Py", "x = 1\n"),
      file_node(".rs", "fn f() {}\n"),
      file_node("notes.txt", "x = 1\n"),
      file_node("noext", "x = 1\n"),
      file_node("module.py", "x = 1\n"),
  };
  fs::create_directories(dir_ / "dir.py");
  // A directory with a .py name keeps the sloc it came with, showing that a path that is not a
  // regular file is left untouched.
  nodes.push_back(Node{(dir_ / "dir.py").string(), "file", "dir", std::nullopt, {{"sloc", std::int64_t{9}}}});
  // A file swapped for a FIFO after the walk is left out, without waiting for a writer.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.py").c_str(), 0600), 0);
  nodes.push_back(Node{(dir_ / "fifo.py").string(), "file", "fifo", std::nullopt, {}});
  // The external node gets a value so the check below can show it survives unchanged.
  nodes[0].attributes["sloc"] = std::int64_t{3};

  // Only module.py is measured.
  EXPECT_EQ(annotate(nodes, {}), 1u);
  EXPECT_EQ(nodes[0].attributes, (AttrMap{{"sloc", std::int64_t{3}}}));
  for (std::size_t i = 1; i < 7; ++i) EXPECT_TRUE(nodes[i].attributes.empty()) << nodes[i].id;
  // The single line "x = 1" gives one source line.
  EXPECT_EQ(nodes[7].attributes.at("sloc"), plugin_api::AttrValue{std::int64_t{1}});
  EXPECT_EQ(nodes[8].attributes, (AttrMap{{"sloc", std::int64_t{9}}}));
  EXPECT_TRUE(nodes[9].attributes.empty());
}

// The id of a file whose name is not UTF-8 is lossy text that names no file: the real path is used.
TEST_F(Annotate, OpensTheRealPathOfAFileWhoseNameIsNotUtf8) {
  // The byte 0xff makes the file name invalid UTF-8.
  Node node = file_node("b\xff.js", "function f(a) { return a ? 1 : 2; }\n");
  const fs::path real = node.id;
  node.id = plugin_api::text::path_text(real);
  std::vector<Node> nodes = {node};
  // The map from the lossy id to the real path is what lets annotate open the file.
  EXPECT_EQ(annotate(nodes, {{node.id, real}}), 1u);
  EXPECT_EQ(nodes[0].attributes.at("cyclomatic"), plugin_api::AttrValue{std::int64_t{3}});
}

TEST_F(Annotate, EmptyAndCommentOnlyFiles) {
  std::vector<Node> nodes = {file_node("empty.rs", ""), file_node("comments.py", "# one\n# two\n")};
  nodes[0].attributes["tloc"] = std::int64_t{2};
  nodes[1].attributes["sloc"] = std::int64_t{7};
  EXPECT_EQ(annotate(nodes, {}), 2u);
  // An empty Rust file still gets a cyclomatic value of 1, while its stale tloc is removed and
  // every metric at zero is left out.
  EXPECT_EQ(nodes[0].attributes, (AttrMap{{"cyclomatic", std::int64_t{1}}}));
  // No code rows: the line counts keep what the node had.
  EXPECT_EQ(nodes[1].attributes.at("sloc"), plugin_api::AttrValue{std::int64_t{7}});
  // Two comment lines would give a cloc of 2, yet none is written.
  EXPECT_EQ(nodes[1].attributes.count("cloc"), 0u);
  EXPECT_EQ(nodes[1].attributes.count("blank"), 0u);
}

TEST_F(Annotate, RunningTwiceGivesTheSameAttributes) {
  std::vector<Node> nodes = {file_node("a.py", "def f(x):\n    return x and 1\n")};
  annotate(nodes, {});
  const AttrMap first = nodes[0].attributes;
  // A second run over already annotated nodes replaces values rather than adding to them.
  annotate(nodes, {});
  EXPECT_EQ(nodes[0].attributes, first);
}

TEST(SetMetric, StoresThroughTheNumericRule) {
  // "gone" and "neg" start present to show that storing zero removes a key that is already there.
  AttrMap attributes{{"gone", std::int64_t{5}}, {"neg", 1.5}};
  // 0.0123456 is kept as 0.0123 and 12.34567 as 12.345, so small values keep more decimal places
  // than large ones; 42.0 becomes the integer 42.
  set_metric(attributes, "small", 0.0123456);
  set_metric(attributes, "real", 12.34567);
  set_metric(attributes, "whole", 42.0);
  // Zero, negative zero and infinity leave nothing behind, while -1.0 is stored as the integer -1,
  // the blank value one.mjs produces.
  set_metric(attributes, "gone", 0.0004 * 0);
  set_metric(attributes, "neg", -0.0);
  set_metric(attributes, "inf", 1.0 / 0.0);
  set_metric(attributes, "blank", -1.0);
  EXPECT_EQ(attributes, (AttrMap{{"small", 0.0123}, {"real", 12.345}, {"whole", std::int64_t{42}},
                                 {"blank", std::int64_t{-1}}}));
}

// Every one of the 18 specs must carry all its descriptive fields and name one of the 4 groups,
// and none may ask for abbreviation or carry thresholds.
TEST(MetricSpecs, CatalogueOfEighteenMetricsInFourGroups) {
  const auto [specs, groups] = metric_specs();
  ASSERT_EQ(specs.size(), 18u);
  ASSERT_EQ(groups.size(), 4u);
  for (const auto& [key, spec] : specs) {
    EXPECT_TRUE(spec.label && spec.name && spec.short_label && spec.description && spec.direction && spec.group)
        << key;
    EXPECT_TRUE(groups.contains(*spec.group)) << key;
    EXPECT_FALSE(spec.abbreviate || spec.thresholds) << key;
  }
  const auto& volume = specs.at("volume");
  EXPECT_EQ(volume.value_type, plugin_api::ValueType::Float);
  EXPECT_EQ(volume.formula, "length × log₂(vocabulary)");
  // The formula is the readable form; calc is the same expression written with JavaScript's
  // Math.log2.
  EXPECT_EQ(volume.calc, "length * Math.log2(vocabulary)");
  const auto& blank = specs.at("blank");
  EXPECT_EQ(blank.value_type, plugin_api::ValueType::Int);
  EXPECT_EQ(blank.direction, "higher_better");
  EXPECT_EQ(blank.label, "Blank");
  EXPECT_FALSE(blank.formula);
  EXPECT_EQ(specs.at("mi_sei").short_label, "MI SEI");
  EXPECT_EQ(specs.at("length").value_type, plugin_api::ValueType::Float);
  EXPECT_EQ(specs.at("cyclomatic").formula, "branches + 1");
  EXPECT_EQ(groups.at("loc").label, "Lines of Code");
  EXPECT_EQ(groups.at("maintainability").description, "Maintainability index");
}

}  // namespace
}  // namespace quorvix::complexity
