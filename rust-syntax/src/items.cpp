/*
 * Reads the tree-sitter Rust grammar's module bodies into items with their outer attributes, and
 * answers questions about those items: kind, name, inline body, visibility and whether they exist
 * only for tests. module_items walks a container's children once, holding attributes and the first
 * row of attributes or doc comments until the next item claims them. Attributes are parsed by
 * read_attribute into a path plus arguments or value, and the test checks build on those paths and
 * on a walk of cfg token trees. string_literal_value decodes literal text, leaning on
 * decode_escape for each backslash.
 */
#include "quorvix/rust_syntax/items.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "quorvix/metrics/node.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/rust_syntax/paths.hpp"

namespace quorvix::rust_syntax {

namespace {

using metrics::child_by_field_name;
using metrics::node_text;

// Lookup from grammar node type to kind; both macro definitions and macro calls count as Macro,
// and the array size must match the entry count.
constexpr std::array<std::pair<std::string_view, ItemKind>, 15> kItemKinds{{
    {"const_item", ItemKind::Const},
    {"enum_item", ItemKind::Enum},
    {"extern_crate_declaration", ItemKind::ExternCrate},
    {"function_item", ItemKind::Function},
    {"foreign_mod_item", ItemKind::ForeignMod},
    {"impl_item", ItemKind::Impl},
    {"macro_definition", ItemKind::Macro},
    {"macro_invocation", ItemKind::Macro},
    {"mod_item", ItemKind::Mod},
    {"static_item", ItemKind::Static},
    {"struct_item", ItemKind::Struct},
    {"trait_item", ItemKind::Trait},
    {"type_item", ItemKind::TypeAlias},
    {"union_item", ItemKind::Union},
    {"use_declaration", ItemKind::Use},
}};

// Any node type not in the table, and any wrapped statement other than a lone macro call, gives
// Other.
ItemKind kind_of(TSNode node) {
  std::string_view type = ts_node_type(node);
  // A macro call in item position may come wrapped as a statement.
  if (type == "expression_statement" && ts_node_named_child_count(node) == 1) {
    TSNode inner = ts_node_named_child(node, 0);
    return std::string_view(ts_node_type(inner)) == "macro_invocation" ? ItemKind::Macro : ItemKind::Other;
  }
  for (const auto& [name, kind] : kItemKinds) {
    if (name == type) return kind;
  }
  return ItemKind::Other;
}

// Only the first "attribute" child is read: returning false stops act_on_child. A path that
// path_segments cannot read leaves the path empty, so no path test matches it.
Attribute read_attribute(TSNode attribute_item, std::string_view source) {
  Attribute attribute{attribute_item, {}, std::nullopt, std::nullopt};
  metrics::Cursor cursor(attribute_item);
  metrics::act_on_child(cursor, attribute_item, [&](TSNode child) {
    if (std::string_view(ts_node_type(child)) != "attribute") return true;
    attribute.arguments = child_by_field_name(child, "arguments");
    attribute.value = child_by_field_name(child, "value");
    if (ts_node_named_child_count(child) > 0) {
      TSNode path = ts_node_named_child(child, 0);
      attribute.path = path_segments(path, source).value_or(Segments{});
      // `::test` is no single identifier: keep the leading colons as an empty first segment.
      if (std::string_view(ts_node_type(path)) == "scoped_identifier" && !child_by_field_name(path, "path")) {
        attribute.path.insert(attribute.path.begin(), "");
      }
    }
    return false;
  });
  return attribute;
}

// Only comments carrying the grammar's `outer` field start an item's row range; plain comments are
// passed over.
bool is_outer_doc_comment(TSNode node) {
  std::string_view type = ts_node_type(node);
  return (type == "line_comment" || type == "block_comment") && child_by_field_name(node, "outer").has_value();
}

// Appends the UTF-8 form of the escape at `text[at]` (just after the backslash) and
// returns the position after it; nothing when it names no character.
std::optional<std::size_t> decode_escape(std::string_view text, std::size_t at, std::string& out) {
  // A backslash at the very end of the literal body names nothing.
  if (at >= text.size()) return std::nullopt;
  char c = text[at];
  switch (c) {
    case 'n': out += '\n'; return at + 1;
    case 'r': out += '\r'; return at + 1;
    case 't': out += '\t'; return at + 1;
    case '0': out += '\0'; return at + 1;
    case '\\': case '\'': case '"': out += c; return at + 1;
    case '\r':
    // Example: a backslash, a line break and three spaces before `x` append nothing and resume at
    // `x`.
    case '\n': {  // a line continuation swallows the line end and the white space after it
      std::size_t next = at + 1;
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r')) ++next;
      return next;
    }
    case 'x': {
      // Exactly two hex digits follow: `\x41` gives 4*16+1 = 65, the character A.
      if (at + 3 > text.size()) return std::nullopt;
      unsigned value = 0;
      for (std::size_t i = at + 1; i < at + 3; ++i) {
        char h = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
      }
      // Values above 0x7F give nothing rather than a byte.
      if (value > 0x7F) return std::nullopt;
      out += static_cast<char>(value);
      return at + 3;
    }
    case 'u': {
      std::size_t close = text.find('}', at);
      if (at + 1 >= text.size() || text[at + 1] != '{' || close == std::string_view::npos) return std::nullopt;
      char32_t value = 0;
      std::size_t digits = 0;
      for (std::size_t i = at + 2; i < close; ++i) {
        char h = text[i];
        if (h == '_') continue;
        // More than six digits fail even when leading zeros would keep the value small.
        if (!std::isxdigit(static_cast<unsigned char>(h)) || ++digits > 6) return std::nullopt;
        value = value * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
      }
      // An empty escape, a value past 0x10FFFF or a surrogate in 0xD800 to 0xDFFF names no
      // character.
      if (digits == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
      plugin_api::text::append_utf8(out, value);
      return close + 1;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// Unnamed children such as braces are skipped. Inner attributes and plain comments neither close
// nor reset the pending attributes, so an attribute stays attached across them. Attributes left
// over after the last item are dropped. Example: `/// doc` on row 3, `#[derive(Debug)]` on row 4
// and `struct S;` on row 5 give first_row 3 and last_row 5.
std::vector<Item> module_items(TSNode container, std::string_view source) {
  std::vector<Item> items;
  std::vector<Attribute> attributes;
  std::optional<std::uint32_t> first_row;
  metrics::Cursor cursor(container);
  metrics::act_on_child(cursor, container, [&](TSNode child) {
    if (!ts_node_is_named(child)) return true;
    std::string_view type = ts_node_type(child);
    std::uint32_t row = metrics::start_row(child);
    if (type == "attribute_item") {
      attributes.push_back(read_attribute(child, source));
      if (!first_row) first_row = row;
    } else if (is_outer_doc_comment(child)) {
      if (!first_row) first_row = row;
    } else if (type != "inner_attribute_item" && type != "line_comment" && type != "block_comment") {
      items.push_back(Item{child, kind_of(child), std::move(attributes), first_row.value_or(row), metrics::end_row(child)});
      // A moved-from vector has unspecified contents; clearing it keeps the next item from
      // inheriting stale attributes.
      attributes.clear();
      first_row.reset();
    }
    return true;
  });
  return items;
}

// Only direct children are read, so inner attributes of nested inline modules stay with those
// modules.
std::vector<Attribute> inner_attributes(TSNode container, std::string_view source) {
  std::vector<Attribute> attributes;
  metrics::Cursor cursor(container);
  metrics::act_on_child(cursor, container, [&](TSNode child) {
    if (std::string_view(ts_node_type(child)) == "inner_attribute_item") {
      attributes.push_back(read_attribute(child, source));
    }
    return true;
  });
  return attributes;
}

// `mod m;` has no body field and gives nothing, like any item that is not a mod.
std::optional<TSNode> mod_body(const Item& item) {
  if (item.kind != ItemKind::Mod) return std::nullopt;
  return child_by_field_name(item.node, "body");
}

// Items without a name field, such as impl blocks, give an empty view.
std::string_view item_name(const Item& item, std::string_view source) {
  auto name = child_by_field_name(item.node, "name");
  return name ? identifier_name(*name, source) : std::string_view();
}

// Only the first visibility_modifier child counts. Bare `pub` has no named child and is Public,
// while `pub(crate)` has one and is Restricted. A restriction whose path cannot be read stays
// Restricted with an empty path, and an item with no modifier stays Inherited.
Visibility item_visibility(const Item& item, std::string_view source) {
  Visibility visibility;
  metrics::Cursor cursor(item.node);
  metrics::act_on_child(cursor, item.node, [&](TSNode child) {
    if (std::string_view(ts_node_type(child)) != "visibility_modifier") return true;
    if (ts_node_named_child_count(child) == 0) {
      visibility.kind = Visibility::Kind::Public;
    } else {
      visibility.kind = Visibility::Kind::Restricted;
      visibility.path = path_segments(ts_node_named_child(child, 0), source).value_or(Segments{});
    }
    return false;
  });
  return visibility;
}

// Iterative depth-first walk with one cursor. `descend` is cleared after climbing to a parent so
// that parent's children are not entered again. Example: `(any(test, feature = "x"))` enters the
// nested token tree and finds the identifier. A string "test" is a literal node, not an
// identifier, and does not match.
bool token_tree_mentions_test(TSNode token_tree, std::string_view source) {
  if (std::string_view(ts_node_type(token_tree)) != "token_tree") return false;
  metrics::Cursor cursor(token_tree);
  bool descend = true;
  while (true) {
    TSNode node = cursor.node();
    std::string_view type = ts_node_type(node);
    if (type == "identifier" && node_text(node, source) == "test") return true;
    if (descend && type == "token_tree" && cursor.goto_first_child()) continue;
    descend = true;
    if (cursor.goto_next_sibling()) continue;
    // Climbing back to the starting token tree means every node below it was visited.
    if (!cursor.goto_parent() || ts_node_eq(cursor.node(), token_tree)) return false;
    descend = false;
  }
}

// Only the path is compared, so `#[test]` with arguments still counts, while
// `#[core::prelude::test]` does not.
bool is_test_marker(const Attribute& attribute) {
  return attribute.path == std::vector<std::string>{"test"} || attribute.path == std::vector<std::string>{"bench"};
}

// `#[cfg = "..."]` has a value but no arguments and is not a cfg here.
bool is_cfg(const Attribute& attribute) {
  return attribute.arguments && attribute.path == std::vector<std::string>{"cfg"};
}

// The `(` check excludes cfg written with square or curly brackets. Any mention of test counts, so
// `cfg(not(test))` marks an item as well.
bool has_test_only_attribute(const std::vector<Attribute>& attributes, std::string_view source) {
  return std::any_of(attributes.begin(), attributes.end(), [&](const Attribute& attribute) {
    if (is_test_marker(attribute)) return true;
    return is_cfg(attribute) && node_text(*attribute.arguments, source).starts_with('(') &&
           token_tree_mentions_test(*attribute.arguments, source);
  });
}

// Extern crates, foreign blocks and unrecognised nodes never count, whatever their attributes.
bool is_test_only_item(const Item& item, std::string_view source) {
  switch (item.kind) {
    case ItemKind::ExternCrate:
    case ItemKind::ForeignMod:
    case ItemKind::Other:
      return false;
    default:
      break;
  }
  return has_test_only_attribute(item.attributes, source);
}

std::optional<std::string> string_literal_value(TSNode node, std::string_view source) {
  std::string_view type = ts_node_type(node);
  std::string_view text = node_text(node, source);
  // `hashes` is the length of the prefix before the opening quote, the `r` included. For `r#"ab"#`
  // it is 2, so the value is substr(3, 7-4-1) = "ab". Byte raw strings start with `b` and give
  // nothing.
  if (type == "raw_string_literal") {
    if (!text.starts_with('r')) return std::nullopt;
    std::size_t hashes = text.find('"');
    if (hashes == std::string_view::npos || text.size() < 2 * hashes + 1) return std::nullopt;
    return std::string(text.substr(hashes + 1, text.size() - 2 * hashes - 1));
  }
  // Byte strings such as `b"..."` do not start with a quote and give nothing; the size check
  // ensures both quotes exist.
  if (type != "string_literal" || !text.starts_with('"') || text.size() < 2) return std::nullopt;
  std::string_view body = text.substr(1, text.size() - 2);
  std::string value;
  for (std::size_t at = 0; at < body.size();) {
    if (body[at] != '\\') {
      value += body[at++];
      continue;
    }
    auto next = decode_escape(body, at + 1, value);
    // One escape that names nothing makes the whole literal give nothing.
    if (!next) return std::nullopt;
    at = *next;
  }
  return value;
}

}  // namespace quorvix::rust_syntax
