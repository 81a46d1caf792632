#include "quorvix/plugin_javascript/imports.hpp"

#include <optional>

#include "quorvix/metrics/node.hpp"
#include "quorvix/metrics/word_sieve.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_javascript {

namespace {

using metrics::kind_is;
using metrics::node_text;

std::optional<std::string_view> utf8_string_text(TSNode node, std::string_view source) {
  if (!kind_is(node, "string")) return std::nullopt;
  const std::string_view text = node_text(node, source);
  if (!plugin_api::text::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The last direct child that is a string with valid UTF-8 text.
std::optional<std::string_view> last_string_child(TSNode node, std::string_view source) {
  for (std::uint32_t i = ts_node_child_count(node); i-- > 0;) {
    if (auto text = utf8_string_text(ts_node_child(node, i), source)) return text;
  }
  return std::nullopt;
}

// The first string argument of a call of the plain name require.
std::optional<std::string_view> required_module(TSNode call, std::string_view source) {
  const TSNode function = ts_node_child_by_field_name(call, "function", 8);
  if (ts_node_is_null(function) || node_text(function, source) != "require") return std::nullopt;
  const TSNode arguments = ts_node_child_by_field_name(call, "arguments", 9);
  if (ts_node_is_null(arguments)) return std::nullopt;
  const std::uint32_t count = ts_node_child_count(arguments);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (auto text = utf8_string_text(ts_node_child(arguments, i), source)) return text;
  }
  return std::nullopt;
}

}  // namespace

std::string_view trim_quotes(std::string_view text) {
  constexpr std::string_view kQuotes = "\"'`";
  const auto first = text.find_first_not_of(kQuotes);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kQuotes) - first + 1);
}

std::vector<ImportSpecifier> extract_import_specifiers(TSNode root, std::string_view source) {
  std::vector<ImportSpecifier> found;
  // Every node recorded below is spelled with one of these words (`require` as the callee).
  metrics::WordSieve sieve(source, {"import", "export", "require"});
  // A cursor walk in document order: deeply nested sources must not exhaust the call stack.
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  bool more = ts_tree_cursor_goto_first_child(&cursor);
  while (more) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const bool may_hold_import = sieve.may_hold(node);
    bool descend = may_hold_import;
    if (may_hold_import) {
      const std::uint32_t line = ts_node_start_point(node).row + 1;
      const auto record = [&](std::string_view text) { found.push_back({std::string(trim_quotes(text)), line}); };
      if (kind_is(node, "call_expression")) {
        if (auto text = required_module(node, source)) {
          record(*text);
          descend = false;
        }
      } else if (kind_is(node, "import_statement")) {
        if (auto text = last_string_child(node, source)) record(*text);
        descend = false;
      } else if (kind_is(node, "export_statement")) {
        if (auto text = last_string_child(node, source)) record(*text);
      }
    }
    if (descend && ts_tree_cursor_goto_first_child(&cursor)) continue;
    // Next sibling, else climb until an ancestor below the root has one.
    more = false;
    do {
      if (ts_tree_cursor_goto_next_sibling(&cursor)) {
        more = true;
        break;
      }
    } while (ts_tree_cursor_goto_parent(&cursor) && !ts_node_eq(ts_tree_cursor_current_node(&cursor), root));
  }
  ts_tree_cursor_delete(&cursor);
  return found;
}

}  // namespace quorvix::plugin_javascript
