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

// Where the words `test` and `bench` begin in a source. Every marker of a test item spells one
// of them out, so a node whose text holds neither holds no test item and need not be searched.
class MarkerWords {
 public:
  explicit MarkerWords(std::string_view source) {
    for (std::string_view word : {"test", "bench"}) {
      for (std::size_t at = source.find(word); at != std::string_view::npos; at = source.find(word, at + 1)) {
        starts_.push_back(static_cast<std::uint32_t>(at));
      }
    }
    std::sort(starts_.begin(), starts_.end());
  }

  bool within(TSNode node) const {
    const auto first = std::lower_bound(starts_.begin(), starts_.end(), ts_node_start_byte(node));
    return first != starts_.end() && *first < ts_node_end_byte(node);
  }

 private:
  std::vector<std::uint32_t> starts_;
};

}  // namespace

// Test items are free functions and modules whose attributes mark them. A marked item is not
// entered, nor is any free function's body; every other node is searched, so items inside
// impl methods are found too.
RowSpans test_item_rows(TSNode root, std::string_view source) {
  RowSpans spans;
  const MarkerWords markers(source);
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
