#include "quorvix/metrics/getter.hpp"

namespace quorvix::metrics {

namespace {

std::optional<std::string> text_of(std::optional<TSNode> node, std::string_view source) {
  if (!node) return std::nullopt;
  std::string_view text = node_text(*node, source);
  if (!is_valid_utf8(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace

OpType get_op_type(const NodeContext& node) {
  const OpType type = node.rules.roles(node.kind()).op;
  if (type != OpType::OperandUnlessBareString) return type;
  if (node.parent == nullptr) return OpType::Unknown;
  const bool bare = node.rules.has_mark(node.parent->kind, MarkExpressionStatement) &&
                    ts_node_child_count(node.parent->node) == 1;
  return bare ? OpType::Unknown : OpType::Operand;
}

std::optional<std::string> get_func_space_name(const NodeContext& node) {
  const LanguageRules& rules = node.rules;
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

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace quorvix::metrics
