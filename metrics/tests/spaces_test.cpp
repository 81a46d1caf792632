/*
 * Exercises measure_spaces end to end on small sources in several languages. The tests cover how
 * spaces nest and are named, and the cognitive, cyclomatic, function, argument and exit totals
 * summed into the unit. They also cover comment and code rows, and Halstead counts across nested
 * spaces. Each case parses text through measure() and checks the outermost space or its children.
 * The last test builds input nested tens of thousands of levels deep, so any recursion on depth
 * would overflow the stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "measure.hpp"

namespace quorvix::metrics {
namespace {

using testing::measure;

TEST(Spaces, NestedSpacesFoldIntoTheUnit) {
  const auto unit = measure(LANG::Rust, "fn f() {\n    let c = |x| x;\n}\n");
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->kind, MetricSpaceKind::Unit);
  EXPECT_EQ(unit->metrics.cyclomatic.own, 1.0);
  // The sum adds the unit's own 1 to the sums folded in from the function space and the closure
  // space inside it, which together make 2.
  EXPECT_EQ(unit->metrics.cyclomatic.sum, 3.0);
  ASSERT_EQ(unit->spaces.size(), 1u);
  const MetricSpace& function = unit->spaces[0];
  EXPECT_EQ(function.kind, MetricSpaceKind::Function);
  EXPECT_EQ(function.name, "f");
  // Lines are one-based: the function's start row 0 gives start_line 1, and its end row 2 gives
  // end_line 3.
  EXPECT_EQ(function.start_line, 1u);
  EXPECT_EQ(function.end_line, 3u);
  // The function item counts itself in its own space.
  EXPECT_EQ(function.metrics.functions.functions, 1u);
  ASSERT_EQ(function.spaces.size(), 1u);
  // A closure has no name of its own, so its space carries the placeholder.
  EXPECT_EQ(function.spaces[0].name, "<anonymous>");
  EXPECT_EQ(function.spaces[0].metrics.functions.closures, 1u);
  // Counts made in the closure's space reach the unit through the function's sums when each space
  // closes.
  EXPECT_EQ(unit->metrics.functions.closures_sum, 1u);
}

TEST(Spaces, KindsPerLanguage) {
  const auto rust = measure(LANG::Rust, "impl S { fn a() {} }\ntrait T { fn b(); }\n");
  ASSERT_TRUE(rust);
  ASSERT_EQ(rust->spaces.size(), 2u);
  // An impl space is named after the type it implements.
  EXPECT_EQ(rust->spaces[0].kind, MetricSpaceKind::Impl);
  EXPECT_EQ(rust->spaces[0].name, "S");
  ASSERT_EQ(rust->spaces[0].spaces.size(), 1u);
  EXPECT_EQ(rust->spaces[0].spaces[0].kind, MetricSpaceKind::Function);
  EXPECT_EQ(rust->spaces[1].kind, MetricSpaceKind::Trait);

  const auto ts = measure(LANG::Typescript, "interface I { x: number }\nconst C = class {};\nclass D {}\n");
  ASSERT_TRUE(ts);
  ASSERT_EQ(ts->spaces.size(), 3u);
  EXPECT_EQ(ts->spaces[0].kind, MetricSpaceKind::Interface);
  EXPECT_EQ(ts->spaces[1].kind, MetricSpaceKind::Class);
  // A class expression bound to a constant takes the constant's name.
  EXPECT_EQ(ts->spaces[1].name, "C");
  EXPECT_EQ(ts->spaces[2].kind, MetricSpaceKind::Class);

  const auto py = measure(LANG::Python, "class A:\n    def m(self):\n        return lambda: 1\n");
  ASSERT_TRUE(py);
  ASSERT_EQ(py->spaces.size(), 1u);
  EXPECT_EQ(py->spaces[0].kind, MetricSpaceKind::Class);
  ASSERT_EQ(py->spaces[0].spaces.size(), 1u);
  // A lambda opens no space; it is a closure of the method.
  EXPECT_TRUE(py->spaces[0].spaces[0].spaces.empty());
  EXPECT_EQ(py->spaces[0].spaces[0].metrics.functions.closures, 1u);
}

TEST(Spaces, EmptyFileAndPathNames) {
  const auto empty = measure(LANG::Python, "");
  ASSERT_TRUE(empty);
  // A unit root with no children never sets its line range, so both lines stay 0.
  EXPECT_EQ(empty->start_line, 0u);
  EXPECT_EQ(empty->end_line, 0u);
  // Even with no nodes counted, the unit's cyclomatic sum is 1.
  EXPECT_EQ(empty->metrics.cyclomatic.sum, 1.0);
  EXPECT_EQ(empty->name, "t");

  const std::string source = "x = 1\n";
  const Tree tree = parse_source(LANG::Python, source);
  // A path that is not valid UTF-8 leaves the unit unnamed, but the metrics are still measured.
  const auto unnamed = measure_spaces(rules_for(LANG::Python), tree.get_root(), source, "bad\xff.py");
  ASSERT_TRUE(unnamed);
  EXPECT_FALSE(unnamed->name);
  EXPECT_EQ(unnamed->metrics.loc.code_row_count(), 1u);
}

TEST(Spaces, NothingWhenNoNodeOpensASpace) {
  const std::string source = "x = 1\n";
  const Tree tree = parse_source(LANG::Python, source);
  const TSNode statement = ts_node_child(tree.get_root(), 0);
  // The walk starts at a statement node that is neither a function nor a space kind, so no space
  // ever opens and the result is empty.
  EXPECT_FALSE(measure_spaces(rules_for(LANG::Python), statement, source, "t"));
}

struct CognitiveCase {
  LANG lang;
  const char* source;
  std::uint64_t cognitive;
};

TEST(Cognitive, Increments) {
  // Worked nesting: in "if a { while a {} }", the if at level 0 adds 1 and the while at level 1
  // adds 2, giving 3. A function nested in a function raises depth, so the inner if adds 2.
  const CognitiveCase cases[] = {
      {LANG::Rust, "fn f(a: bool) { if a {} while a {} }", 2},
      {LANG::Rust, "fn f(a: bool) { if a { while a {} } }", 3},
      {LANG::Rust, "fn f() -> bool { a && b && c }", 1},
      {LANG::Rust, "fn f() -> bool { a || b && c }", 2},
      // The sequence still remembers "||", so the later d || e adds nothing.
      {LANG::Rust, "fn f() { let x = a || b && c; let y = d || e; }", 2},
      {LANG::Rust, "fn f() -> bool { !a && b }", 1},
      {LANG::Rust, "fn f() { 'a: loop { break 'a; } }", 1},
      {LANG::Rust, "fn f() { loop { break; } }", 0},
      {LANG::Rust, "fn f() { fn g(a: bool) { if a {} } }", 2},
      {LANG::Rust, "fn f(a: bool) { if a {} else if a {} else {} }", 3},
      {LANG::Typescript, "function f(a) { if (a) {} else if (a) {} else if (a) {} else {} }", 4},
      {LANG::Typescript, "function f(a) { if (a) { if (a) {} } }", 3},
      {LANG::Typescript, "function f(a) { x = a && b; y = c && d; }", 2},
      // The walk meets the outer "||" of a && b || c first, so the sequence remembers "||" and a
      // later d && e differs from it; after a && b && c it remembers "&&" and d && e adds nothing.
      {LANG::Typescript, "function f() { const x = a && b || c; const y = d && e; }", 3},
      {LANG::Typescript, "function f() { const x = a && b && c; const y = d && e; }", 1},
      {LANG::Tsx, "function f(a) { if (a) {} else if (a) {} }", 2},
      {LANG::Javascript, "function f(a) { for (;;) { while (a) {} } }", 3},
      {LANG::Javascript, "function f() { function g(a) { if (a) {} } }", 2},
      {LANG::Python, "if (lambda: x and y)():\n    pass\n", 3},
      {LANG::Python, "def f(a):\n    try:\n        pass\n    except E:\n        pass\n", 1},
      {LANG::Python, "def f(a):\n    if a:\n        pass\n    elif a:\n        pass\n    else:\n        pass\n", 3},
      {LANG::Python, "x = a and b or c\n", 2},
      {LANG::Python, "x = not a and b\n", 1},
  };
  for (const auto& c : cases) {
    const auto unit = measure(c.lang, c.source);
    ASSERT_TRUE(unit) << c.source;
    EXPECT_EQ(unit->metrics.cognitive.structural_sum, c.cognitive) << c.source;
  }
}

struct FunctionCase {
  LANG lang;
  const char* source;
  std::uint64_t functions;
  std::uint64_t closures;
  std::uint64_t function_args;
  std::uint64_t closure_args;
  std::uint64_t exits;
};

TEST(Functions, FunctionsClosuresArgumentsAndExits) {
  // The expected counts treat an arrow or function expression bound to a name or an object key as
  // a function, and one passed directly as an argument as a closure. Attributes and the self
  // parameter are left out of argument counts.
  const FunctionCase cases[] = {
      {LANG::Typescript, "const f = (a) => a;", 1, 0, 1, 0, 0},
      {LANG::Typescript, "xs.map(x => x);", 0, 1, 0, 0, 0},
      {LANG::Typescript, "xs.map((x, i) => x);", 0, 1, 0, 2, 0},
      {LANG::Typescript, "f({ k: (a, b) => a });", 1, 0, 2, 0, 0},
      {LANG::Typescript, "f(function g() {});", 1, 0, 0, 0, 0},
      {LANG::Typescript, "f(function () {});", 0, 1, 0, 0, 0},
      {LANG::Typescript, "x = function () {};", 1, 0, 0, 0, 0},
      {LANG::Javascript, "function* g(a) { return a; }", 0, 1, 0, 1, 1},
      {LANG::Javascript, "class A { m(a, b) { return; } }", 1, 0, 2, 0, 1},
      {LANG::Rust, "fn f() -> i32 { 1 }", 1, 0, 0, 0, 1},
      {LANG::Rust, "fn f() { return; }", 1, 0, 0, 0, 1},
      {LANG::Rust, "fn f() -> Option<i32> { g()?; None }", 1, 0, 0, 0, 2},
      {LANG::Rust, "fn f(#[a] x: u8, y: u8) { let c = |p, q| p; }", 1, 1, 2, 2, 0},
      {LANG::Python, "def f(a, *b, c=1):\n    return lambda x, y: x\n", 1, 1, 3, 2, 1},
  };
  for (const auto& c : cases) {
    const auto unit = measure(c.lang, c.source);
    ASSERT_TRUE(unit) << c.source;
    const CodeMetrics& m = unit->metrics;
    EXPECT_EQ(m.functions.functions_sum, c.functions) << c.source;
    EXPECT_EQ(m.functions.closures_sum, c.closures) << c.source;
    EXPECT_EQ(m.args.function_args_sum, c.function_args) << c.source;
    EXPECT_EQ(m.args.closure_args_sum, c.closure_args) << c.source;
    EXPECT_EQ(m.exits.sum, c.exits) << c.source;
  }
}

struct LineCase {
  LANG lang;
  const char* source;
  std::size_t code_rows;
  std::uint64_t only_comment_lines;
  std::uint64_t code_comment_lines;
};

TEST(Lines, CommentsAndCodeRows) {
  const LineCase cases[] = {
      {LANG::Javascript, "x = 1; // c\n", 1, 0, 1},
      {LANG::Javascript, "x = 1;\n/* a\nb\nc */\ny = 2;\n", 2, 3, 0},
      {LANG::Javascript, "x = 1; /* a\nb\nc */\n", 1, 2, 1},
      {LANG::Javascript, "/* c */ x = 1;\n", 1, 0, 1},
      {LANG::Tsx, "const s = \"\";\n", 1, 0, 0},
      {LANG::Python, "\"\"\"Doc.\n\nMore.\"\"\"\nx = 1\n", 1, 3, 0},
      {LANG::Python, "f(\n    \"s\"\n)\n", 3, 0, 0},
      {LANG::Rust, "/// Doc.\n/// More.\nfn f() {}\n", 1, 2, 0},
      {LANG::Rust, "fn f() {} /// Doc.", 1, 0, 1},
      // Without a final newline a line doc comment ends on its own row: it keeps that row.
      {LANG::Rust, "fn f() {}\n/// Doc.", 1, 1, 0},
  };
  for (const auto& c : cases) {
    const auto unit = measure(c.lang, c.source);
    ASSERT_TRUE(unit) << c.source;
    const Stats& loc = unit->metrics.loc;
    EXPECT_EQ(loc.code_row_count(), c.code_rows) << c.source;
    EXPECT_EQ(loc.only_comment_lines, c.only_comment_lines) << c.source;
    EXPECT_EQ(loc.code_comment_lines, c.code_comment_lines) << c.source;
  }
}

TEST(Halstead, OperatorsByKindOperandsByText) {
  // Operators are counted by kind and operands by text: = twice and + three times give 2 distinct
  // of 5, and a appears twice among 7 operands.
  const auto unit = measure(LANG::Python, "\"\"\"Doc.\"\"\"\nx = a + b + a\ny = 1.0 + 1\n");
  ASSERT_TRUE(unit);
  const HalsteadCounts& h = unit->metrics.halstead;
  EXPECT_EQ(h.distinct_operators, 2u);  // = +
  EXPECT_EQ(h.operators, 5u);
  EXPECT_EQ(h.distinct_operands, 6u);  // x a b y 1.0 1; the docstring is neither
  EXPECT_EQ(h.operands, 7u);
}

// A text or kind met again counts once in every space that holds both sightings, however deep
// each lies: x repeats within f (once in g), y within f and again in the unit (h), 1 only in the unit.
TEST(Halstead, DistinctCountsCoverNestedSpaces) {
  const auto unit = measure(LANG::Python,
                            "def f():\n"
                            "    x = 1\n"
                            "    def g():\n"
                            "        return x + y\n"
                            "    return y\n"
                            "def h():\n"
                            "    return y + 1\n");
  ASSERT_TRUE(unit);
  ASSERT_EQ(unit->spaces.size(), 2u);
  const MetricSpace& f = unit->spaces[0];
  const MetricSpace& h = unit->spaces[1];
  ASSERT_EQ(f.spaces.size(), 1u);
  const MetricSpace& g = f.spaces[0];
  struct Expected {
    const MetricSpace& space;
    HalsteadCounts counts;  // n1, N1, n2, N2
    std::uint64_t code_rows;
  };
  // In f, x is seen first in f and again in g. The repeat is charged to f, the holder of the first
  // sighting, so g still counts x as distinct while f counts it only once. f's operands are f, x,
  // 1, g, x, y and y: 7 in all, 5 distinct.
  const Expected cases[] = {
      {g, {3, 3, 3, 3}, 2},        // def return +; g x y
      {f, {4, 6, 5, 7}, 5},        // def = return +; f x 1 g y
      {h, {3, 3, 3, 3}, 2},        // def return +; h y 1
      {*unit, {4, 9, 6, 10}, 7},  // def = return +; f x 1 g y h
  };
  for (const Expected& c : cases) {
    const HalsteadCounts& h = c.space.metrics.halstead;
    const std::string name = c.space.name.value_or("?");
    EXPECT_EQ(h.distinct_operators, c.counts.distinct_operators) << name;
    EXPECT_EQ(h.operators, c.counts.operators) << name;
    EXPECT_EQ(h.distinct_operands, c.counts.distinct_operands) << name;
    EXPECT_EQ(h.operands, c.counts.operands) << name;
    EXPECT_EQ(c.space.metrics.loc.code_row_count(), c.code_rows) << name;
  }
}

// Rows a nested space marked are the enclosing space's too once it closes: the comment after the
// closure shares a code row, and the parenthesis after it marks no new one.
TEST(Lines, RowsOfANestedSpaceCountOnceInItsParent) {
  const auto unit = measure(LANG::Javascript,
                            "function f() {\n"
                            "  g(\n"
                            "    () => 1 /* c */)\n"
                            "}\n");
  ASSERT_TRUE(unit);
  ASSERT_EQ(unit->spaces.size(), 1u);
  const Stats& f = unit->spaces[0].metrics.loc;
  // Rows 0 to 3 each hold code. Row 2 is marked inside the closure's space, and the comment and
  // the closing parenthesis on it add no new row.
  EXPECT_EQ(f.code_row_count(), 4u);
  EXPECT_EQ(f.code_comment_lines, 1u);
  EXPECT_EQ(f.only_comment_lines, 0u);
  EXPECT_EQ(unit->metrics.loc.code_row_count(), 4u);
}

// Tens of thousands of nesting levels: nothing in the walk or in tearing down the space tree
// may follow the input's depth on the call stack.
TEST(Spaces, DeepNestingDoesNotExhaustTheStack) {
  constexpr int depth = 20000;
  auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // Each arrow nests inside the one before, giving 20000 closure spaces nested one within the
  // next.
  const auto arrows = measure(LANG::Javascript, "f(" + repeat("a => ", depth) + "1);\n");
  ASSERT_TRUE(arrows);
  EXPECT_EQ(arrows->metrics.functions.closures_sum, std::uint64_t{depth});
  const auto closures = measure(LANG::Rust, "fn f() { let c = " + repeat("|| ", depth) + "1; }\n");
  ASSERT_TRUE(closures);
  EXPECT_EQ(closures->metrics.functions.closures_sum, std::uint64_t{depth});
  const auto ifs = measure(LANG::Typescript, "function f(a) {" + repeat("if (a) {", depth) + repeat("}", depth) + "}\n");
  ASSERT_TRUE(ifs);
  // Each if adds one decision on top of the 2 expected for the rest of the unit.
  EXPECT_EQ(ifs->metrics.cyclomatic.sum, depth + 2.0);
  const auto lists = measure(LANG::Python, "x = " + repeat("[", depth) + repeat("]", depth) + "\n");
  ASSERT_TRUE(lists);
  const auto defs = measure(LANG::Python, [&] {
    std::string source;
    // Each def is indented one space more than the last, so 1000 functions nest one within the
    // next.
    for (int i = 0; i < 1000; ++i) source += std::string(i, ' ') + "def f():\n";
    return source + std::string(1000, ' ') + "pass\n";
  }());
  ASSERT_TRUE(defs);
}

}  // namespace
}  // namespace quorvix::metrics
