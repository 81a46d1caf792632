#include "quorvix/metrics/langs.hpp"

#include <tree_sitter_grammars.h>

#include <memory>
#include <stdexcept>

namespace quorvix::metrics {

namespace {

constexpr bool named = true;
constexpr bool token = false;

auto set_op(OpType type) {
  return [type](KindRoles& roles) { roles.op = type; };
}
auto set_line(LineClass line) {
  return [line](KindRoles& roles) { roles.line = line; };
}
auto set_decision(Decision decision) {
  return [decision](KindRoles& roles) { roles.decision = decision; };
}
auto set_exit(ExitRole exit) {
  return [exit](KindRoles& roles) { roles.exit = exit; };
}
auto set_cognitive(CognitiveAction action) {
  return [action](KindRoles& roles) { roles.cognitive = action; };
}
auto set_space(MetricSpaceKind space) {
  return [space](KindRoles& roles) { roles.space = space; };
}
auto set_function(FunctionRole role) {
  return [role](KindRoles& roles) { roles.function = role; };
}
auto set_non_arg() {
  return [](KindRoles& roles) { roles.non_arg = true; };
}
auto add_mark(std::uint32_t mark) {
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
  throw std::logic_error("unknown language index");
}

RustCode::RustCode() : LanguageRules(tree_sitter_rust()) {
  function_resets_nesting_ = true;
  names_from_type_ = true;

  each(token, {"/", "!", "//", "/*", "*/"}, set_line(LineClass::Ignored));
  each(named,
       {"outer_doc_comment_marker", "inner_doc_comment_marker", "doc_comment", "source_file", "block",
        "string_literal", "raw_string_literal"},
       set_line(LineClass::Ignored));
  each(named,
       {"empty_statement", "expression_statement", "let_declaration", "assignment_expression",
        "compound_assignment_expr"},
       set_line(LineClass::Statement));
  each(named, {"line_comment"}, set_line(LineClass::LineComment));
  each(named, {"block_comment"}, set_line(LineClass::Comment));

  each(named,
       {"identifier", "integer_literal", "char_literal", "self", "float_literal", "string_literal",
        "raw_string_literal", "boolean_literal"},
       set_op(OpType::Operand));
  each(token, {"_"}, set_op(OpType::Operand));
  each(token,
       {";",  "(",  "[",  "{",  "=>", "+",   "*",   "?",  "-",     "%",     "^",     "&",     "|",  "&&",
        "<<", ">>", "+=", "-=", "*=", "/=",  "%=",  "^=", "&=",    "|=",    "<<=",   ">>=",   "=",  "==",
        "!=", ">",  "<",  ">=", "<=", ".",   "..",  "..=", ",",    "->",    "async", "await", "continue",
        "fn", "for", "if", "let", "loop", "match", "return", "unsafe", "while", "move"},
       set_op(OpType::Operator));
  each(named, {"primitive_type", "mutable_specifier"}, set_op(OpType::Operator));

  each(token, {"&&", "||", "for", "if", "loop", "while"}, set_decision(Decision::Always));
  each(named, {"try_expression", "match_arm"}, set_decision(Decision::Always));

  each(named, {"return_expression", "try_expression"}, set_exit(ExitRole::Always));
  each(named, {"function_item"}, set_exit(ExitRole::WithReturnType));

  each(token, {"else"}, set_cognitive(CognitiveAction::Step));
  each(named, {"if_expression"}, set_cognitive(CognitiveAction::NestUnlessElseIf));
  each(named, {"match_expression", "while_expression", "for_expression"}, set_cognitive(CognitiveAction::Nest));
  each(named, {"break_expression", "continue_expression"}, set_cognitive(CognitiveAction::LabelledJump));
  each(named, {"unary_expression"}, set_cognitive(CognitiveAction::Not));
  each(named, {"binary_expression"}, set_cognitive(CognitiveAction::Booleans));
  each(named, {"function_item"}, set_cognitive(CognitiveAction::Function));
  each(named, {"closure_expression"}, set_cognitive(CognitiveAction::Lambda));
  each(token, {"&&", "||"}, add_mark(MarkBooleanOperator));
  each(named, {"if_expression"}, add_mark(MarkElseIfCandidate));
  each(named, {"else_clause"}, add_mark(MarkElseClause));
  each(named, {"label"}, add_mark(MarkLabel));
  each(named, {"doc_comment"}, add_mark(MarkDocComment));

  each(named, {"source_file"}, set_space(MetricSpaceKind::Unit));
  each(named, {"function_item", "closure_expression"}, set_space(MetricSpaceKind::Function));
  each(named, {"trait_item"}, set_space(MetricSpaceKind::Trait));
  each(named, {"impl_item"}, set_space(MetricSpaceKind::Impl));
  each(named, {"function_item"}, set_function(FunctionRole::Function));
  each(named, {"closure_expression"}, set_function(FunctionRole::Closure));

  each(token, {"(", ")", "|", ","}, set_non_arg());
  each(named, {"attribute_item"}, set_non_arg());
}

PythonCode::PythonCode() : LanguageRules(tree_sitter_python()) {
  each(named, {"string_start", "string_end", "module", "block", "string_content"}, set_line(LineClass::Ignored));
  each(named,
       {"_simple_statements", "import_statement", "future_import_statement", "import_from_statement",
        "print_statement", "assert_statement", "expression_statement", "return_statement", "delete_statement",
        "raise_statement", "pass_statement", "break_statement", "continue_statement", "if_statement",
        "for_statement", "while_statement", "try_statement", "with_statement", "global_statement",
        "nonlocal_statement", "exec_statement"},
       set_line(LineClass::Statement));
  each(named, {"comment"}, set_line(LineClass::Comment));
  each(named, {"string"}, set_line(LineClass::DocString));

  each(named, {"identifier", "integer", "float", "true", "false", "none"}, set_op(OpType::Operand));
  each(named, {"string"}, set_op(OpType::OperandUnlessBareString));
  each(token,
       {"import", ".",   "from",  ",",     "as",    "*",      "print", ">>",     "assert", ":=",    "return",
        "del",    "raise", "pass", "break", "continue", "if",  "elif",  "else",   "async",  "for",   "in",
        "while",  "try", "except", "finally", "with", "def",   "->",    "**",     "global", "exec",  "=",
        "@",      "-",   "|",     "+",     "not",   "and",    "or",    "/",      "%",      "//",    "&",
        "^",      "<<",  "~",     "is",    "<",     "<=",     "==",    "!=",     ">=",     ">",     "<>",
        "+=",     "-=",  "*=",    "/=",    "@=",    "//=",    "%=",    "**=",    ">>=",    "<<=",   "&=",
        "^=",     "|=",  "await"},
       set_op(OpType::Operator));
  each(named, {"yield", "await"}, set_op(OpType::Operator));

  each(token, {"assert", "if", "elif", "for", "while", "except", "with", "and", "or"},
       set_decision(Decision::Always));
  each(token, {"else"}, set_decision(Decision::InElseClause));
  each(named, {"return_statement"}, set_exit(ExitRole::Always));

  each(named, {"if_statement", "for_statement", "while_statement", "conditional_expression"},
       set_cognitive(CognitiveAction::Nest));
  each(named, {"elif_clause"}, set_cognitive(CognitiveAction::StepAndClear));
  each(named, {"else_clause", "finally_clause"}, set_cognitive(CognitiveAction::Step));
  each(named, {"except_clause"}, set_cognitive(CognitiveAction::Catch));
  each(named, {"expression_statement", "expression_list", "tuple"}, set_cognitive(CognitiveAction::Clear));
  each(named, {"not_operator"}, set_cognitive(CognitiveAction::Not));
  each(named, {"boolean_operator"}, set_cognitive(CognitiveAction::PythonBoolean));
  each(named, {"lambda"}, set_cognitive(CognitiveAction::Lambda));
  each(named, {"function_definition"}, set_cognitive(CognitiveAction::Function));
  each(token, {"and", "or"}, add_mark(MarkBooleanOperator));
  each(named, {"else_clause"}, add_mark(MarkElseClause));
  each(named, {"expression_statement"}, add_mark(MarkExpressionStatement));
  each(named, {"boolean_operator"}, add_mark(MarkPythonBooleanOperator));
  each(named, {"lambda"}, add_mark(MarkPythonLambda));
  each(named, {"if_statement", "for_statement", "while_statement", "expression_list"},
       add_mark(MarkPythonLambdaStop));

  each(named, {"module"}, set_space(MetricSpaceKind::Unit));
  each(named, {"function_definition"}, set_space(MetricSpaceKind::Function));
  each(named, {"class_definition"}, set_space(MetricSpaceKind::Class));
  each(named, {"function_definition"}, set_function(FunctionRole::Function));
  each(named, {"lambda"}, set_function(FunctionRole::Closure));

  each(token, {"(", ")", ","}, set_non_arg());
}

EcmascriptRules::EcmascriptRules(const TSLanguage* language, bool typed) : LanguageRules(language) {
  function_resets_nesting_ = true;
  function_resets_lambda_ = true;
  names_from_holder_ = true;

  each(token, {"\""}, set_line(LineClass::Ignored));
  each(named, {"program", "string"}, set_line(LineClass::Ignored));
  each(named,
       {"export_statement", "import_statement", "expression_statement", "statement_block", "if_statement",
        "switch_statement", "for_statement", "for_in_statement", "while_statement", "do_statement",
        "try_statement", "with_statement", "break_statement", "continue_statement", "debugger_statement",
        "return_statement", "throw_statement", "empty_statement", "statement_identifier"},
       set_line(LineClass::Statement));
  each(named, {"comment"}, set_line(LineClass::Comment));

  each(named,
       {"identifier", "number", "this", "super", "true", "false", "null", "undefined", "member_expression",
        "string", "property_identifier"},
       set_op(OpType::Operand));
  if (typed) {
    each(named, {"nested_identifier"}, set_op(OpType::Operand));
  }
  each(token, {"typeof", "instanceof", "void", "get", "set"}, set_op(OpType::Operand));
  each(token,
       {"export", "*",    "default", "=",     "as",    "{",      ",",      "import", "from",   "with",  "var",
        "let",    "const", "!",      "else",  "if",    "switch", "for",    "(",      ";",      "await", "in",
        "of",     "while", "try",    "break", "continue", "return", "throw", ":",    "case",   "catch", "finally",
        "yield",  "[",    ".",       "async", "function", "new", "+=",     "-=",     "*=",     "/=",    "%=",
        "^=",     "&=",   "|=",      ">>=",   ">>>=",  "<<=",    "**=",    "&&",     "||",     ">>",    ">>>",
        "<<",     "&",    "^",       "|",     "+",     "-",      "/",      "%",      "**",     "<",     "<=",
        "==",     "===",  "!=",      "!==",   ">=",    ">",      "??",     "~",      "delete", "++",    "--",
        "@",      "?",    "extends"},
       set_op(OpType::Operator));
  each(named, {"import", "function_expression"}, set_op(OpType::Operator));

  each(token, {"if", "for", "while", "case", "catch", "&&", "||"}, set_decision(Decision::Always));
  each(named, {"ternary_expression"}, set_decision(Decision::Always));
  each(named, {"return_statement"}, set_exit(ExitRole::Always));

  each(token, {"else"}, set_cognitive(CognitiveAction::Step));
  each(named, {"if_statement"}, set_cognitive(CognitiveAction::NestUnlessElseIf));
  each(named,
       {"switch_statement", "for_statement", "for_in_statement", "while_statement", "do_statement", "catch_clause",
        "ternary_expression"},
       set_cognitive(CognitiveAction::Nest));
  each(named, {"expression_statement"}, set_cognitive(CognitiveAction::Clear));
  each(named, {"function_declaration"}, set_cognitive(CognitiveAction::Function));
  each(named, {"arrow_function"}, set_cognitive(CognitiveAction::Lambda));
  each(named, {"binary_expression"}, set_cognitive(CognitiveAction::Booleans));
  each(named, {"unary_expression"}, set_cognitive(CognitiveAction::Not));
  each(token, {"&&", "||"}, add_mark(MarkBooleanOperator));
  each(named, {"if_statement"}, add_mark(MarkElseIfCandidate));
  each(named, {"else_clause"}, add_mark(MarkElseClause));

  each(named, {"program"}, set_space(MetricSpaceKind::Unit));
  each(named,
       {"function_expression", "function_declaration", "generator_function", "generator_function_declaration",
        "arrow_function", "method_definition"},
       set_space(MetricSpaceKind::Function));
  each(named, {"class", "class_declaration"}, set_space(MetricSpaceKind::Class));
  if (typed) {
    each(named, {"interface_declaration"}, set_space(MetricSpaceKind::Interface));
  }
  each(named, {"function_declaration", "method_definition"}, set_function(FunctionRole::Function));
  each(named, {"generator_function", "generator_function_declaration"}, set_function(FunctionRole::Closure));
  each(named, {"function_expression"}, set_function(FunctionRole::FunctionExpression));
  each(named, {"arrow_function"}, set_function(FunctionRole::ArrowFunction));

  each(named, {"identifier"}, add_mark(MarkIdentifier));
  each(named, {"property_identifier"}, add_mark(MarkPropertyIdentifier));
  each(named, {"variable_declarator"}, add_mark(MarkVariableDeclarator));
  each(named, {"pair"}, add_mark(MarkPair));
  each(named, {"variable_declarator", "assignment_expression", "labeled_statement", "pair"},
       add_mark(MarkExpressionBinding));
  each(named, {"statement_block", "return_statement", "new_expression", "arguments"},
       add_mark(MarkExpressionBindingStop));
  each(named, {"variable_declarator", "assignment_expression", "labeled_statement"}, add_mark(MarkArrowBinding));
  each(named, {"statement_block", "return_statement", "new_expression", "call_expression"},
       add_mark(MarkArrowBindingStop));

  each(token, {",", "(", ")"}, set_non_arg());
}

TypescriptCode::TypescriptCode() : EcmascriptRules(tree_sitter_typescript(), true) {}
TsxCode::TsxCode() : EcmascriptRules(tree_sitter_tsx(), true) {}
JavascriptCode::JavascriptCode() : EcmascriptRules(tree_sitter_javascript(), false) {}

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

Tree parse_source(LANG lang, std::string_view source) {
  std::unique_ptr<TSParser, void (*)(TSParser*)> parser(ts_parser_new(), ts_parser_delete);
  if (!ts_parser_set_language(parser.get(), get_ts_language(lang))) {
    throw std::logic_error("the grammar linked into this program does not match the tree-sitter runtime");
  }
  TSTree* tree = ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<std::uint32_t>(source.size()));
  if (tree == nullptr) throw std::logic_error("tree-sitter gave no syntax tree");
  return Tree(tree);
}

}  // namespace quorvix::metrics
