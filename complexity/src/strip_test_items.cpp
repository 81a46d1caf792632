#include "quorvix/complexity/strip_test_items.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quorvix/metrics/node.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "quorvix/rust_syntax/items.hpp"
#include "quorvix/rust_syntax/parse.hpp"
#include "quorvix/rust_syntax/word_starts.hpp"
#include "test_item_rows.hpp"

namespace quorvix::complexity {

namespace {

using rust_syntax::Attribute;
using rust_syntax::Item;

bool is_test_attr(const std::vector<Attribute>& attributes, std::string_view source) {
  return std::any_of(attributes.begin(), attributes.end(), [&](const Attribute& attribute) {
    return rust_syntax::is_test_marker(attribute) ||
           (rust_syntax::is_cfg(attribute) && rust_syntax::token_tree_mentions_test(*attribute.arguments, source));
  });
}

}  // namespace

// Test items are free functions and modules whose attributes mark them. A marked item is not
// entered, nor is any free function's body; every other node is searched, so items inside
// impl methods are found too.
RowSpans test_item_rows(TSNode root, std::string_view source) {
  RowSpans spans;
  // Every marker of a test item spells one of these words out.
  const rust_syntax::WordStarts markers(source, {"test", "bench"});
  struct Pending {
    TSNode node;
    bool methods;  // the children are an impl's or trait's members, not free functions
  };
  std::vector<Pending> pending;
  auto search = [&](TSNode node, bool methods) {
    if (markers.within(node)) pending.push_back({node, methods});
  };
  search(root, false);
  while (!pending.empty()) {
    Pending current = pending.back();
    pending.pop_back();
    for (const Item& item : rust_syntax::module_items(current.node, source)) {
      std::string_view kind = ts_node_type(item.node);
      if (kind == "function_item" && !current.methods) {
        if (is_test_attr(item.attributes, source)) spans.emplace_back(item.first_row, item.last_row);
      } else if (kind == "mod_item") {
        if (is_test_attr(item.attributes, source)) {
          spans.emplace_back(item.first_row, item.last_row);
        } else if (auto body = rust_syntax::mod_body(item)) {
          search(*body, false);
        }
      } else if (kind == "impl_item" || kind == "trait_item") {
        if (auto body = metrics::child_by_field_name(item.node, "body")) search(*body, true);
      } else if (kind != "token_tree" && kind != "macro_definition") {
        search(item.node, false);
      }
    }
  }
  return spans;
}

StrippedSource strip_test_items(std::string source) {
  if (!plugin_api::text::is_valid_utf8(source)) return {std::move(source), 0};
  RowSpans spans;
  try {
    const rust_syntax::ParsedSource parsed = rust_syntax::parse_rust(source);
    // A syntax error that the parser got past still means the text may not be Rust.
    if (parsed.errors_in_items) return {std::move(source), 0};
    spans = test_item_rows(parsed.tree.get_root(), parsed.text);
  } catch (const plugin_api::Error&) {
    return {std::move(source), 0};
  }
  if (spans.empty()) return {std::move(source), 0};
  return without_rows(source, spans);
}

StrippedSource without_rows(std::string_view source, const RowSpans& spans) {
  std::unordered_set<std::uint32_t> removed;
  for (const auto& [first, last] : spans) {
    for (std::uint32_t row = first; row <= last; ++row) removed.insert(row);
  }
  std::string kept;
  std::string_view rest = source;
  for (std::uint32_t row = 0; !rest.empty(); ++row) {
    std::size_t feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (removed.contains(row)) continue;
    kept.append(line);
    kept += '\n';
  }
  if (kept.empty()) kept.push_back('\n');
  return {std::move(kept), static_cast<std::int64_t>(removed.size())};
}

}  // namespace quorvix::complexity
