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

// 0-based first and last rows of every test item: free functions and modules whose
// attributes mark them. A marked item is not entered, nor is any free function's body;
// every other node is searched, so items inside impl methods are found too.
std::vector<std::pair<std::uint32_t, std::uint32_t>> test_spans(const rust_syntax::ParsedSource& parsed) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  struct Pending {
    TSNode node;
    bool methods;  // the children are an impl's or trait's members, not free functions
  };
  std::vector<Pending> pending{{parsed.tree.get_root(), false}};
  while (!pending.empty()) {
    Pending current = pending.back();
    pending.pop_back();
    for (const Item& item : rust_syntax::module_items(current.node, parsed.text)) {
      std::string_view kind = ts_node_type(item.node);
      if (kind == "function_item" && !current.methods) {
        if (is_test_attr(item.attributes, parsed.text)) spans.emplace_back(item.first_row, item.last_row);
      } else if (kind == "mod_item") {
        if (is_test_attr(item.attributes, parsed.text)) {
          spans.emplace_back(item.first_row, item.last_row);
        } else if (auto body = rust_syntax::mod_body(item)) {
          pending.push_back({*body, false});
        }
      } else if (kind == "impl_item" || kind == "trait_item") {
        if (auto body = metrics::child_by_field_name(item.node, "body")) pending.push_back({*body, true});
      } else if (kind != "token_tree" && kind != "macro_definition") {
        pending.push_back({item.node, false});
      }
    }
  }
  return spans;
}

}  // namespace

StrippedSource strip_test_items(std::string source) {
  if (!plugin_api::text::is_valid_utf8(source)) return {std::move(source), 0};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  try {
    spans = test_spans(rust_syntax::parse_rust(source));
  } catch (const plugin_api::Error&) {
    return {std::move(source), 0};
  }
  if (spans.empty()) return {std::move(source), 0};

  std::unordered_set<std::uint32_t> removed;
  for (const auto& [first, last] : spans) {
    for (std::uint32_t row = first; row <= last; ++row) removed.insert(row);
  }
  std::string kept;
  std::string_view rest(source);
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
