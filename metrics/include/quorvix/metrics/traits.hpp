#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace quorvix::metrics {

enum class MetricSpaceKind : std::uint8_t { None, Unit, Function, Class, Trait, Impl, Interface };

enum class OpType : std::uint8_t {
  Unknown,
  Operator,
  Operand,
  OperandUnlessBareString,  // Python strings: a bare string statement is neither
};

enum class LineClass : std::uint8_t {
  Code,
  Ignored,
  Statement,
  Comment,
  LineComment,  // Rust: a line doc comment's node ends on the following row
  DocString,    // Python `string`
};

enum class Decision : std::uint8_t { None, Always, InElseClause };

enum class ExitRole : std::uint8_t { None, Always, WithReturnType };

enum class CognitiveAction : std::uint8_t {
  None,
  Nest,
  NestUnlessElseIf,
  Step,
  StepAndClear,
  Clear,
  Not,
  Booleans,
  Catch,
  Lambda,
  LabelledJump,
  Function,
  PythonBoolean,
};

// What a node kind may be as a function; JavaScript-like function expressions and arrow
// functions are decided by their surroundings.
enum class FunctionRole : std::uint8_t { None, Function, Closure, FunctionExpression, ArrowFunction };

// Kinds that other rules look for around a node.
enum Mark : std::uint32_t {
  MarkElseClause = 1u << 0,
  MarkElseIfCandidate = 1u << 1,
  MarkLabel = 1u << 2,
  MarkDocComment = 1u << 3,
  MarkIdentifier = 1u << 4,
  MarkPropertyIdentifier = 1u << 5,
  MarkExpressionStatement = 1u << 6,
  MarkVariableDeclarator = 1u << 7,
  MarkPair = 1u << 8,
  MarkBooleanOperator = 1u << 9,  // one of the two operator tokens of the Booleans action
  // Binding count of a function expression: counted ancestors and the ancestors that stop it.
  MarkExpressionBinding = 1u << 10,
  MarkExpressionBindingStop = 1u << 11,
  MarkArrowBinding = 1u << 12,
  MarkArrowBindingStop = 1u << 13,
  // Python boolean operators inside lambdas.
  MarkPythonBooleanOperator = 1u << 14,
  MarkPythonLambda = 1u << 15,
  MarkPythonLambdaStop = 1u << 16,
};

struct KindRoles {
  OpType op = OpType::Unknown;
  LineClass line = LineClass::Code;
  Decision decision = Decision::None;
  ExitRole exit = ExitRole::None;
  CognitiveAction cognitive = CognitiveAction::None;
  MetricSpaceKind space = MetricSpaceKind::None;
  FunctionRole function = FunctionRole::None;
  bool non_arg = false;
  std::uint32_t marks = 0;
};

// The node-kind rules of one language, resolved once to the kind ids its parser reports.
class LanguageRules {
 public:
  const TSLanguage* language() const { return language_; }
  const KindRoles& roles(TSSymbol kind) const { return kind < roles_.size() ? roles_[kind] : none_; }
  bool has_mark(TSSymbol kind, Mark mark) const { return (roles(kind).marks & mark) != 0; }

  // Function nodes reset conditional nesting (Rust, JavaScript-like) and lambda nesting
  // (JavaScript-like only) for their bodies.
  bool function_resets_nesting() const { return function_resets_nesting_; }
  bool function_resets_lambda() const { return function_resets_lambda_; }
  // Space names fall back to an impl block's type (Rust) or to the declarator or pair that
  // holds the function (JavaScript-like).
  bool names_from_type() const { return names_from_type_; }
  bool names_from_holder() const { return names_from_holder_; }

  TSFieldId field_parameters() const { return field_parameters_; }
  TSFieldId field_return_type() const { return field_return_type_; }
  TSFieldId field_name() const { return field_name_; }
  TSFieldId field_type() const { return field_type_; }
  TSFieldId field_key() const { return field_key_; }

 protected:
  explicit LanguageRules(const TSLanguage* language);

  // Applies `set` to the roles of every kind id spelled `name`: named kinds for `named`,
  // anonymous tokens otherwise. A name the grammar lacks changes nothing.
  template <typename Set>
  void each(bool named, std::initializer_list<std::string_view> names, Set&& set) {
    for (std::string_view name : names) {
      for (TSSymbol id : symbols(name, named)) set(roles_[id]);
    }
  }
  std::vector<TSSymbol> symbols(std::string_view name, bool named) const;

  bool function_resets_nesting_ = false;
  bool function_resets_lambda_ = false;
  bool names_from_type_ = false;
  bool names_from_holder_ = false;

 private:
  const TSLanguage* language_;
  std::vector<KindRoles> roles_;
  KindRoles none_;
  TSFieldId field_parameters_;
  TSFieldId field_return_type_;
  TSFieldId field_name_;
  TSFieldId field_type_;
  TSFieldId field_key_;
};

}  // namespace quorvix::metrics
