/*
 * Reads whether a node counts as an operator or an operand, and what name a function space gets,
 * from the kind roles and the parent entry.
 */
#include "quorvix/metrics/getter.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::metrics {

namespace {

// An absent node, or text that is not valid UTF-8, gives no name.
std::optional<std::string> text_of(std::optional<TSNode> node, std::string_view source) {
  if (!node) return std::nullopt;
  std::string_view text = node_text(*node, source);
  if (!plugin_api::text::is_valid_utf8(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace

OpType get_op_type(const NodeContext& node) {
  const OpType type = node.rules.roles(node.kind()).op;
  if (type != OpType::OperandUnlessBareString) return type;
  if (node.parent == nullptr) return OpType::Unknown;
  // A bare string is the only child of its expression statement, as a docstring is; any other
  // string is an operand.
  const bool bare = node.rules.has_mark(node.parent->kind, MarkExpressionStatement) &&
                    ts_node_child_count(node.parent->node) == 1;
  return bare ? OpType::Unknown : OpType::Operand;
}

std::optional<std::string> get_func_space_name(const NodeContext& node) {
  const LanguageRules& rules = node.rules;
  // A field that is found but holds invalid UTF-8 ends the search with no name; the later
  // fallbacks and the anonymous name are not tried.
  if (auto name = child_by_field(node.node(), rules.field_name())) return text_of(name, node.source);
  if (rules.names_from_type()) {
    if (auto type = child_by_field(node.node(), rules.field_type())) return text_of(type, node.source);
  }
  if (rules.names_from_holder() && node.parent != nullptr) {
    if (rules.has_mark(node.parent->kind, MarkVariableDeclarator)) {
      if (auto name = child_by_field(node.parent->node, rules.field_name())) return text_of(name, node.source);
    } else if (rules.has_mark(node.parent->kind, MarkPair)) {
      if (auto key = child_by_field(node.parent->node, rules.field_key())) return text_of(key, node.source);
    }
  }
  return std::string("<anonymous>");
}

}  // namespace quorvix::metrics
