/*
 * Maps languages to tree-sitter grammars and file extensions, builds each language's node-kind
 * rules once, and parses or reparses source text. Each rules constructor fills its KindRoles table
 * through each(), so a name shared by several kind ids sets all of them. Reparsing edits a copy of
 * the earlier tree to match the new text. It prefers one deletion per run of dropped lines, and
 * falls back to a fresh parse when the result holds errors.
 */
#include "quorvix/metrics/langs.hpp"

#include <tree_sitter_grammars.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "quorvix/metrics/left_out_lines.hpp"
#include "quorvix/plugin_api/thread_parser.hpp"

namespace quorvix::metrics {

namespace {

// These name each()'s first argument. A grammar can spell a named kind and a token alike, as
// Python does with await, which is given Operator both ways below.
constexpr bool named = true;
constexpr bool token = false;

// Sets one field of the roles of each kind it is applied to.
template <typename Value>
auto set(Value KindRoles::*field, Value value) {
  // Captures the field pointer and the value by copy, so the lambda outlives the call. A later set
  // of the same field on the same kind overwrites an earlier one.
  return [field, value](KindRoles& roles) { roles.*field = value; };
}

auto add_mark(std::uint32_t mark) {
  // Marks are ORed in, so a kind collects every mark given to it; variable_declarator collects
  // three.
  return [mark](KindRoles& roles) { roles.marks |= mark; };
}

}  // namespace

const TSLanguage* get_ts_language(LANG lang) {
  switch (lang) {
    case LANG::Javascript:
      return tree_sitter_javascript();
    case LANG::Rust:
      return tree_sitter_rust();
    case LANG::Python:
      return tree_sitter_python();
    case LANG::Tsx:
      return tree_sitter_tsx();
    case LANG::Typescript:
      return tree_sitter_typescript();
  }
  // Reached only for a value outside the listed enumerators, which the switch has no case for.
  throw std::logic_error("unknown language index");
}

// Takes the extension without its dot and matches it exactly, case included: "rs" gives Rust,
// while "RS" or ".rs" give nothing.
std::optional<LANG> language_for_extension(std::string_view extension) {
  if (extension == "rs") return LANG::Rust;
  if (extension == "py") return LANG::Python;
  if (extension == "ts" || extension == "mts" || extension == "cts") return LANG::Typescript;
  if (extension == "tsx") return LANG::Tsx;
  if (extension == "js" || extension == "jsx" || extension == "mjs" || extension == "cjs") return LANG::Javascript;
  return std::nullopt;
}

// Rust function bodies reset conditional nesting. A space without a name field, such as an impl
// block, takes the text of its type field.
RustCode::RustCode() : LanguageRules(tree_sitter_rust()) {
  function_resets_nesting_ = true;
  names_from_type_ = true;

  // The listed tokens, doc comment parts, source_file, block and string literals are classed
  // Ignored rather than the default Code.
  each(token, {"/", "!", "//", "/*", "*/"}, set(&KindRoles::line, LineClass::Ignored));
  each(named,
       {"outer_doc_comment_marker", "inner_doc_comment_marker", "doc_comment", "source_file", "block",
        "string_literal", "raw_string_literal"},
       set(&KindRoles::line, LineClass::Ignored));
  each(named,
       {"empty_statement", "expression_statement", "let_declaration", "assignment_expression",
        "compound_assignment_expr"},
       set(&KindRoles::line, LineClass::Statement));
  each(named, {"line_comment"}, set(&KindRoles::line, LineClass::LineComment));
  each(named, {"block_comment"}, set(&KindRoles::line, LineClass::Comment));

  each(named,
       {"identifier", "integer_literal", "char_literal", "self", "float_literal", "string_literal",
        "raw_string_literal", "boolean_literal"},
       set(&KindRoles::op, OpType::Operand));
  each(token, {"_"}, set(&KindRoles::op, OpType::Operand));
  each(token,
       {";",  "(",  "[",  "{",  "=>", "+",   "*",   "?",  "-",     "%",     "^",     "&",     "|",  "&&",
        "<<", ">>", "+=", "-=", "*=", "/=",  "%=",  "^=", "&=",    "|=",    "<<=",   ">>=",   "=",  "==",
        "!=", ">",  "<",  ">=", "<=", ".",   "..",  "..=", ",",    "->",    "async", "await", "continue",
        "fn", "for", "if", "let", "loop", "match", "return", "unsafe", "while", "move"},
       set(&KindRoles::op, OpType::Operator));
  each(named, {"primitive_type", "mutable_specifier"}, set(&KindRoles::op, OpType::Operator));

  // These add Decision::Always: the boolean operators, the loop and if keywords, each ? operator
  // through try_expression, and each match arm.
  each(token, {"&&", "||", "for", "if", "loop", "while"}, set(&KindRoles::decision, Decision::Always));
  each(named, {"try_expression", "match_arm"}, set(&KindRoles::decision, Decision::Always));

  // A ? operator is an exit like return, while a function_item is given WithReturnType instead of
  // Always.
  each(named, {"return_expression", "try_expression"}, set(&KindRoles::exit, ExitRole::Always));
  each(named, {"function_item"}, set(&KindRoles::exit, ExitRole::WithReturnType));

  each(token, {"else"}, set(&KindRoles::cognitive, CognitiveAction::Step));
  // An if_expression nests unless it is the if of an else if. is_else_if detects that case through
  // the candidate and else_clause marks set below.
  each(named, {"if_expression"}, set(&KindRoles::cognitive, CognitiveAction::NestUnlessElseIf));
  each(named, {"match_expression", "while_expression", "for_expression"},
       set(&KindRoles::cognitive, CognitiveAction::Nest));
  each(named, {"break_expression", "continue_expression"}, set(&KindRoles::cognitive, CognitiveAction::LabelledJump));
  each(named, {"unary_expression"}, set(&KindRoles::cognitive, CognitiveAction::Not));
  each(named, {"binary_expression"}, set(&KindRoles::cognitive, CognitiveAction::Booleans));
  each(named, {"function_item"}, set(&KindRoles::cognitive, CognitiveAction::Function));
  each(named, {"closure_expression"}, set(&KindRoles::cognitive, CognitiveAction::Lambda));
  each(token, {"&&", "||"}, add_mark(MarkBooleanOperator));
  each(named, {"if_expression"}, add_mark(MarkElseIfCandidate));
  each(named, {"else_clause"}, add_mark(MarkElseClause));
  each(named, {"label"}, add_mark(MarkLabel));
  each(named, {"doc_comment"}, add_mark(MarkDocComment));

  each(named, {"source_file"}, set(&KindRoles::space, MetricSpaceKind::Unit));
  each(named, {"function_item", "closure_expression"}, set(&KindRoles::space, MetricSpaceKind::Function));
  each(named, {"trait_item"}, set(&KindRoles::space, MetricSpaceKind::Trait));
  each(named, {"impl_item"}, set(&KindRoles::space, MetricSpaceKind::Impl));
  each(named, {"function_item"}, set(&KindRoles::function, FunctionRole::Function));
  each(named, {"closure_expression"}, set(&KindRoles::function, FunctionRole::Closure));

  // Parentheses, commas, the | token and attribute items are flagged non_arg.
  each(token, {"(", ")", "|", ","}, set(&KindRoles::non_arg, true));
  each(named, {"attribute_item"}, set(&KindRoles::non_arg, true));
}

// Python sets none of the rule flags: nesting carries into function bodies, and spaces are named
// only from their name field.
PythonCode::PythonCode() : LanguageRules(tree_sitter_python()) {
  // String pieces, module and block are Ignored; compound statements such as if_statement are
  // classed Statement like the simple ones.
  each(named, {"string_start", "string_end", "module", "block", "string_content"},
       set(&KindRoles::line, LineClass::Ignored));
  each(named,
       {"_simple_statements", "import_statement", "future_import_statement", "import_from_statement",
        "print_statement", "assert_statement", "expression_statement", "return_statement", "delete_statement",
        "raise_statement", "pass_statement", "break_statement", "continue_statement", "if_statement",
        "for_statement", "while_statement", "try_statement", "with_statement", "global_statement",
        "nonlocal_statement", "exec_statement"},
       set(&KindRoles::line, LineClass::Statement));
  each(named, {"comment"}, set(&KindRoles::line, LineClass::Comment));
  // A string is classed DocString for lines. It counts as an operand unless get_op_type finds it
  // bare.
  each(named, {"string"}, set(&KindRoles::line, LineClass::DocString));

  each(named, {"identifier", "integer", "float", "true", "false", "none"}, set(&KindRoles::op, OpType::Operand));
  each(named, {"string"}, set(&KindRoles::op, OpType::OperandUnlessBareString));
  each(token,
       {"import", ".",   "from",  ",",     "as",    "*",      "print", ">>",     "assert", ":=",    "return",
        "del",    "raise", "pass", "break", "continue", "if",  "elif",  "else",   "async",  "for",   "in",
        "while",  "try", "except", "finally", "with", "def",   "->",    "**",     "global", "exec",  "=",
        "@",      "-",   "|",     "+",     "not",   "and",    "or",    "/",      "%",      "//",    "&",
        "^",      "<<",  "~",     "is",    "<",     "<=",     "==",    "!=",     ">=",     ">",     "<>",
        "+=",     "-=",  "*=",    "/=",    "@=",    "//=",    "%=",    "**=",    ">>=",    "<<=",   "&=",
        "^=",     "|=",  "await"},
       set(&KindRoles::op, OpType::Operator));
  each(named, {"yield", "await"}, set(&KindRoles::op, OpType::Operator));

  each(token, {"assert", "if", "elif", "for", "while", "except", "with", "and", "or"},
       set(&KindRoles::decision, Decision::Always));
  each(token, {"else"}, set(&KindRoles::decision, Decision::InElseClause));
  each(named, {"return_statement"}, set(&KindRoles::exit, ExitRole::Always));

  each(named, {"if_statement", "for_statement", "while_statement", "conditional_expression"},
       set(&KindRoles::cognitive, CognitiveAction::Nest));
  each(named, {"elif_clause"}, set(&KindRoles::cognitive, CognitiveAction::StepAndClear));
  each(named, {"else_clause", "finally_clause"}, set(&KindRoles::cognitive, CognitiveAction::Step));
  each(named, {"except_clause"}, set(&KindRoles::cognitive, CognitiveAction::Catch));
  each(named, {"expression_statement", "expression_list", "tuple"}, set(&KindRoles::cognitive, CognitiveAction::Clear));
  each(named, {"not_operator"}, set(&KindRoles::cognitive, CognitiveAction::Not));
  each(named, {"boolean_operator"}, set(&KindRoles::cognitive, CognitiveAction::PythonBoolean));
  each(named, {"lambda"}, set(&KindRoles::cognitive, CognitiveAction::Lambda));
  each(named, {"function_definition"}, set(&KindRoles::cognitive, CognitiveAction::Function));
  each(token, {"and", "or"}, add_mark(MarkBooleanOperator));
  each(named, {"else_clause"}, add_mark(MarkElseClause));
  each(named, {"expression_statement"}, add_mark(MarkExpressionStatement));
  // These marks feed fill_ancestry. A boolean_operator sets python_boolean_before_lambda for the
  // nodes below it until a lambda, each lambda adds one to python_lambdas, and the four stop kinds
  // reset that count to zero.
  each(named, {"boolean_operator"}, add_mark(MarkPythonBooleanOperator));
  each(named, {"lambda"}, add_mark(MarkPythonLambda));
  each(named, {"if_statement", "for_statement", "while_statement", "expression_list"},
       add_mark(MarkPythonLambdaStop));

  each(named, {"module"}, set(&KindRoles::space, MetricSpaceKind::Unit));
  each(named, {"function_definition"}, set(&KindRoles::space, MetricSpaceKind::Function));
  each(named, {"class_definition"}, set(&KindRoles::space, MetricSpaceKind::Class));
  each(named, {"function_definition"}, set(&KindRoles::function, FunctionRole::Function));
  each(named, {"lambda"}, set(&KindRoles::function, FunctionRole::Closure));

  each(token, {"(", ")", ","}, set(&KindRoles::non_arg, true));
}

// Serves JavaScript, TypeScript and TSX, where typed adds nested_identifier operands and interface
// spaces. Function bodies reset both conditional and lambda nesting, and unnamed functions are
// named from the declarator or pair holding them.
EcmascriptRules::EcmascriptRules(const TSLanguage* language, bool typed) : LanguageRules(language) {
  function_resets_nesting_ = true;
  function_resets_lambda_ = true;
  names_from_holder_ = true;

  each(token, {"\""}, set(&KindRoles::line, LineClass::Ignored));
  each(named, {"program", "string"}, set(&KindRoles::line, LineClass::Ignored));
  each(named,
       {"export_statement", "import_statement", "expression_statement", "statement_block", "if_statement",
        "switch_statement", "for_statement", "for_in_statement", "while_statement", "do_statement",
        "try_statement", "with_statement", "break_statement", "continue_statement", "debugger_statement",
        "return_statement", "throw_statement", "empty_statement", "statement_identifier"},
       set(&KindRoles::line, LineClass::Statement));
  each(named, {"comment"}, set(&KindRoles::line, LineClass::Comment));

  each(named,
       {"identifier", "number", "this", "super", "true", "false", "null", "undefined", "member_expression",
        "string", "property_identifier"},
       set(&KindRoles::op, OpType::Operand));
  if (typed) {
    each(named, {"nested_identifier"}, set(&KindRoles::op, OpType::Operand));
  }
  each(token, {"typeof", "instanceof", "void", "get", "set"}, set(&KindRoles::op, OpType::Operand));
  each(token,
       {"export", "*",    "default", "=",     "as",    "{",      ",",      "import", "from",   "with",  "var",
        "let",    "const", "!",      "else",  "if",    "switch", "for",    "(",      ";",      "await", "in",
        "of",     "while", "try",    "break", "continue", "return", "throw", ":",    "case",   "catch", "finally",
        "yield",  "[",    ".",       "async", "function", "new", "+=",     "-=",     "*=",     "/=",    "%=",
        "^=",     "&=",   "|=",      ">>=",   ">>>=",  "<<=",    "**=",    "&&",     "||",     ">>",    ">>>",
        "<<",     "&",    "^",       "|",     "+",     "-",      "/",      "%",      "**",     "<",     "<=",
        "==",     "===",  "!=",      "!==",   ">=",    ">",      "??",     "~",      "delete", "++",    "--",
        "@",      "?",    "extends"},
       set(&KindRoles::op, OpType::Operator));
  each(named, {"import", "function_expression"}, set(&KindRoles::op, OpType::Operator));

  each(token, {"if", "for", "while", "case", "catch", "&&", "||"}, set(&KindRoles::decision, Decision::Always));
  each(named, {"ternary_expression"}, set(&KindRoles::decision, Decision::Always));
  each(named, {"return_statement"}, set(&KindRoles::exit, ExitRole::Always));

  each(token, {"else"}, set(&KindRoles::cognitive, CognitiveAction::Step));
  each(named, {"if_statement"}, set(&KindRoles::cognitive, CognitiveAction::NestUnlessElseIf));
  each(named,
       {"switch_statement", "for_statement", "for_in_statement", "while_statement", "do_statement", "catch_clause",
        "ternary_expression"},
       set(&KindRoles::cognitive, CognitiveAction::Nest));
  each(named, {"expression_statement"}, set(&KindRoles::cognitive, CognitiveAction::Clear));
  // Only function_declaration takes the Function action. Arrow functions take Lambda, and the
  // other function kinds take none.
  each(named, {"function_declaration"}, set(&KindRoles::cognitive, CognitiveAction::Function));
  each(named, {"arrow_function"}, set(&KindRoles::cognitive, CognitiveAction::Lambda));
  each(named, {"binary_expression"}, set(&KindRoles::cognitive, CognitiveAction::Booleans));
  each(named, {"unary_expression"}, set(&KindRoles::cognitive, CognitiveAction::Not));
  each(token, {"&&", "||"}, add_mark(MarkBooleanOperator));
  each(named, {"if_statement"}, add_mark(MarkElseIfCandidate));
  each(named, {"else_clause"}, add_mark(MarkElseClause));

  each(named, {"program"}, set(&KindRoles::space, MetricSpaceKind::Unit));
  // Six kinds open Function spaces. The roles set next decide how each one counts, with function
  // expressions and arrow functions left to function_class.
  each(named,
       {"function_expression", "function_declaration", "generator_function", "generator_function_declaration",
        "arrow_function", "method_definition"},
       set(&KindRoles::space, MetricSpaceKind::Function));
  each(named, {"class", "class_declaration"}, set(&KindRoles::space, MetricSpaceKind::Class));
  if (typed) {
    each(named, {"interface_declaration"}, set(&KindRoles::space, MetricSpaceKind::Interface));
  }
  each(named, {"function_declaration", "method_definition"}, set(&KindRoles::function, FunctionRole::Function));
  each(named, {"generator_function", "generator_function_declaration"},
       set(&KindRoles::function, FunctionRole::Closure));
  each(named, {"function_expression"}, set(&KindRoles::function, FunctionRole::FunctionExpression));
  each(named, {"arrow_function"}, set(&KindRoles::function, FunctionRole::ArrowFunction));

  // The identifier marks let function_class look for a name child. The declarator and pair marks
  // let get_func_space_name take the holder's name or key.
  each(named, {"identifier"}, add_mark(MarkIdentifier));
  each(named, {"property_identifier"}, add_mark(MarkPropertyIdentifier));
  each(named, {"variable_declarator"}, add_mark(MarkVariableDeclarator));
  each(named, {"pair"}, add_mark(MarkPair));
  // For const f = function() {}, the declarator binds, so f is a Function. For foo(function() {}),
  // the arguments node stops the binding and, with no identifier child, the expression is a
  // Closure. Arrow bindings leave out pair and stop at call_expression rather than arguments, so
  // const g = foo(() => 1) gives a Closure. An arrow in a pair is a Function only if the pair has
  // a property_identifier child.
  each(named, {"variable_declarator", "assignment_expression", "labeled_statement", "pair"},
       add_mark(MarkExpressionBinding));
  each(named, {"statement_block", "return_statement", "new_expression", "arguments"},
       add_mark(MarkExpressionBindingStop));
  each(named, {"variable_declarator", "assignment_expression", "labeled_statement"}, add_mark(MarkArrowBinding));
  each(named, {"statement_block", "return_statement", "new_expression", "call_expression"},
       add_mark(MarkArrowBindingStop));

  each(token, {",", "(", ")"}, set(&KindRoles::non_arg, true));
}

// TypeScript and TSX share the typed rules and differ only in grammar; JavaScript drops the typed
// extras.
TypescriptCode::TypescriptCode() : EcmascriptRules(tree_sitter_typescript(), true) {}
TsxCode::TsxCode() : EcmascriptRules(tree_sitter_tsx(), true) {}
JavascriptCode::JavascriptCode() : EcmascriptRules(tree_sitter_javascript(), false) {}

// Each language's rules are a function-local static, built on the first request for that language.
// C++ makes that first build thread-safe, and the reference stays valid for the rest of the
// program.
const LanguageRules& rules_for(LANG lang) {
  switch (lang) {
    case LANG::Javascript: {
      static const JavascriptCode rules;
      return rules;
    }
    case LANG::Rust: {
      static const RustCode rules;
      return rules;
    }
    case LANG::Python: {
      static const PythonCode rules;
      return rules;
    }
    case LANG::Tsx: {
      static const TsxCode rules;
      return rules;
    }
    case LANG::Typescript: {
      static const TypescriptCode rules;
      return rules;
    }
  }
  throw std::logic_error("unknown language index");
}

namespace {

// Parses with the parser that plugin_api::thread_parser gives for the grammar. An earlier tree
// lets tree-sitter reuse its unchanged parts, and must already be edited to match source.
Tree parse_with(LANG lang, const TSTree* earlier, std::string_view source) {
  TSTree* tree = ts_parser_parse_string(&plugin_api::thread_parser(get_ts_language(lang)), earlier, source.data(),
                                        static_cast<std::uint32_t>(source.size()));
  if (tree == nullptr) throw std::logic_error("tree-sitter gave no syntax tree");
  return Tree(tree);
}

// Turns a byte offset into a tree-sitter point: the row is the number of feeds before the offset,
// and the column is the bytes since the last feed. For "ab\ncd" and offset 4, one feed at index 2
// precedes it, giving row 1, column 4 - 2 - 1 = 1.
TSPoint point_at(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const std::size_t last_feed = before.rfind('\n');
  const auto rows = static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t column = last_feed == std::string_view::npos ? offset : offset - last_feed - 1;
  return {rows, static_cast<std::uint32_t>(column)};
}

// The span in which two texts differ, as one edit of the first into the second.
TSInputEdit whole_change(std::string_view earlier_text, std::string_view source) {
  // The common prefix is measured first. The suffix search is capped at longest minus prefix, so
  // the two never overlap in the shorter text. For "abc" to "abXc", the prefix is 2 and the suffix
  // 1, so the edit starts at byte 2, with old end 2 and new end 3: an insertion of X.
  const std::size_t longest = std::min(earlier_text.size(), source.size());
  const std::size_t prefix =
      static_cast<std::size_t>(std::mismatch(source.begin(), source.begin() + longest, earlier_text.begin()).first -
                               source.begin());
  const std::size_t suffix = static_cast<std::size_t>(
      std::mismatch(source.rbegin(), source.rbegin() + (longest - prefix), earlier_text.rbegin()).first -
      source.rbegin());
  // The old end positions come from earlier_text and the new ones from source. The start point may
  // come from either, since both texts agree within the prefix.
  return TSInputEdit{
      .start_byte = static_cast<std::uint32_t>(prefix),
      .old_end_byte = static_cast<std::uint32_t>(earlier_text.size() - suffix),
      .new_end_byte = static_cast<std::uint32_t>(source.size() - suffix),
      .start_point = point_at(source, prefix),
      .old_end_point = point_at(earlier_text, earlier_text.size() - suffix),
      .new_end_point = point_at(source, source.size() - suffix),
  };
}

// The runs of lines to leave out of `earlier_text`, each line ending in a feed, to get `source`;
// nothing when no such runs give it. Edits as small as these let the parser reuse every item
// between the runs, where one edit from the first run to the last would make it read them all
// again.
std::optional<std::vector<LineRun>> left_out_lines(std::string_view earlier_text, std::string_view source) {
  // Walks earlier_text line by line, keeping a line when source continues with it at kept and
  // leaving it out otherwise. For "a\nb\nc\n" to "a\nc\n", this keeps a, leaves out b as the run
  // at bytes 2 to 4 and rows 1 to 2, and keeps c.
  std::vector<LineRun> runs;
  std::size_t kept = 0;
  std::uint32_t row = 0;
  for (std::size_t at = 0; at < earlier_text.size(); ++row) {
    const std::size_t feed = earlier_text.find('\n', at);
    // A last line with no feed gives no answer at all, so every kept line and every run ends on a
    // feed.
    if (feed == std::string_view::npos) return std::nullopt;
    const std::string_view line = earlier_text.substr(at, feed + 1 - at);
    // Taking each line that can come next keeps as many as any choice could.
    if (source.substr(kept, line.size()) == line) {
      kept += line.size();
    } else if (!runs.empty() && runs.back().end_row == row) {
      runs.back().end_byte = static_cast<std::uint32_t>(feed + 1);
      runs.back().end_row = row + 1;
    } else {
      runs.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(feed + 1), row, row + 1});
    }
    at = feed + 1;
  }
  // Source must be exactly the kept lines; text added anywhere in source gives nothing. Two empty
  // texts give an empty list of runs.
  if (kept != source.size()) return std::nullopt;
  return runs;
}

}  // namespace

Tree parse_source(LANG lang, std::string_view source) { return parse_with(lang, nullptr, source); }

Tree reparse_source(LANG lang, const TSTree* earlier, std::string_view earlier_text, std::string_view source) {
  // Edits go to a copy, leaving the caller's earlier tree as it was. The copy is deleted on every
  // way out, a throwing parse included.
  const std::unique_ptr<TSTree, void (*)(TSTree*)> edited(ts_tree_copy(earlier), ts_tree_delete);
  if (const std::optional<std::vector<LineRun>> runs = left_out_lines(earlier_text, source)) {
    // From the last run back, so that each edit's positions are still those of the earlier text.
    for (auto run = runs->rbegin(); run != runs->rend(); ++run) {
      // Each run becomes a pure deletion, with the new end equal to the start. Columns are 0
      // because runs start and end at line starts.
      const TSInputEdit edit{
          .start_byte = run->start_byte,
          .old_end_byte = run->end_byte,
          .new_end_byte = run->start_byte,
          .start_point = {run->start_row, 0},
          .old_end_point = {run->end_row, 0},
          .new_end_point = {run->start_row, 0},
      };
      ts_tree_edit(edited.get(), &edit);
    }
  } else {
    // For any other change, one edit spans from the first differing byte to the last.
    const TSInputEdit edit = whole_change(earlier_text, source);
    ts_tree_edit(edited.get(), &edit);
  }
  Tree tree = parse_with(lang, edited.get(), source);
  // Tree-sitter may recover from an error otherwise when it reuses parts of a tree; a fresh parse
  // then gives the reading every other caller gets.
  if (ts_node_has_error(tree.get_root())) return parse_source(lang, source);
  return tree;
}

}  // namespace quorvix::metrics
