#include "quorvix/plugin_python/imports.hpp"

#include <optional>

#include "quorvix/metrics/node.hpp"
#include "quorvix/metrics/word_sieve.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_python {

namespace {

using metrics::child_by_field_name;
using metrics::Cursor;
using metrics::kind_is;
using metrics::node_text;

// The dotted name a direct child of an import statement stands for: the child itself, or
// the name an aliased import renames.
std::optional<TSNode> imported_name(TSNode child) {
  std::optional<TSNode> name = kind_is(child, "aliased_import") ? child_by_field_name(child, "name") : child;
  if (!name || !kind_is(*name, "dotted_name")) return std::nullopt;
  return name;
}

std::optional<std::string> utf8_text(TSNode node, std::string_view source) {
  const std::string_view text = node_text(node, source);
  if (!plugin_api::text::is_valid_utf8(text)) return std::nullopt;
  return std::string(text);
}

std::uint32_t line_of(TSNode statement) { return ts_node_start_point(statement).row + 1; }

void add_plain_imports(TSNode statement, std::string_view source, Cursor& children,
                       std::vector<ImportRecord>& found) {
  metrics::act_on_child(children, statement, [&](TSNode child) {
    if (auto name = imported_name(child)) {
      if (auto text = utf8_text(*name, source)) found.push_back({std::move(*text), {}, line_of(statement)});
    }
    return true;
  });
}

void add_from_import(TSNode statement, std::string_view source, Cursor& children, std::vector<ImportRecord>& found) {
  // A module name the parser had to supply in error recovery spans no text and counts as missing.
  const std::optional<TSNode> module = child_by_field_name(statement, "module_name");
  if (!module || ts_node_start_byte(*module) == ts_node_end_byte(*module)) return;
  std::optional<std::string> module_text = utf8_text(*module, source);
  if (!module_text) return;
  ImportRecord record{std::move(*module_text), {}, line_of(statement)};
  metrics::act_on_child(children, statement, [&](TSNode child) {
    if (ts_node_start_byte(child) == ts_node_start_byte(*module)) return true;
    if (auto name = imported_name(child)) {
      if (auto text = utf8_text(*name, source)) record.names.push_back(std::move(*text));
    }
    return true;
  });
  found.push_back(std::move(record));
}

}  // namespace

std::vector<ImportRecord> collect_python_imports(TSNode root, std::string_view source) {
  std::vector<ImportRecord> found;
  // A cursor walk in document order: deeply nested sources must not exhaust the call stack.
  Cursor walk(root);
  Cursor children(root);
  metrics::WordSieve sieve(source, {"import"});
  if (!walk.goto_first_child()) return found;
  while (true) {
    const TSNode node = walk.node();
    bool descend = sieve.may_hold(node);
    if (descend && kind_is(node, "import_statement")) {
      add_plain_imports(node, source, children, found);
      descend = false;
    } else if (descend && kind_is(node, "import_from_statement")) {
      add_from_import(node, source, children, found);
      descend = false;
    }
    if (descend && walk.goto_first_child()) continue;
    while (!walk.goto_next_sibling()) {
      if (!walk.goto_parent()) return found;
    }
  }
}

}  // namespace quorvix::plugin_python
