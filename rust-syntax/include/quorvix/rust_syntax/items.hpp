#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace quorvix::rust_syntax {

enum class ItemKind {
  Const,
  Enum,
  ExternCrate,
  Function,
  ForeignMod,
  Impl,
  Macro,
  Mod,
  Static,
  Struct,
  Trait,
  TypeAlias,
  Union,
  Use,
  Other,
};

// One outer attribute `#[path args]` or `#[path = value]`.
struct Attribute {
  TSNode node;
  std::vector<std::string> path;    // empty when the path is not a plain path
  std::optional<TSNode> arguments;  // the token tree after the path
  std::optional<TSNode> value;      // the expression after `=`
};

// An item of a module body with the outer attributes written above it. The grammar keeps
// attributes and doc comments as siblings before the item, so they are gathered here.
struct Item {
  TSNode node;
  ItemKind kind = ItemKind::Other;
  std::vector<Attribute> attributes;
  std::uint32_t first_row = 0;  // 0-based row of the first outer attribute or doc comment, else of the item
  std::uint32_t last_row = 0;   // 0-based row where the item ends
};

// The items of a source file or of a `{ ... }` module body, in source order.
std::vector<Item> module_items(TSNode container, std::string_view source);

// The inner attributes (`#![path args]`) of a source file or of a `{ ... }` module body.
std::vector<Attribute> inner_attributes(TSNode container, std::string_view source);

// The body of an inline module (`mod m { ... }`), if the item has one.
std::optional<TSNode> mod_body(const Item& item);
// The name of a `mod`: `mod r#match;` names `match`.
std::string_view item_name(const Item& item, std::string_view source);

// Visibility as written: `pub` (Public), nothing (Inherited), or a restriction whose path
// is given: `pub(crate)` gives {"crate"}, `pub(self)` {"self"}, `pub(in a::b)` {"a", "b"}.
struct Visibility {
  enum class Kind { Inherited, Public, Restricted };
  Kind kind = Kind::Inherited;
  std::vector<std::string> path;
};
Visibility item_visibility(const Item& item, std::string_view source);

// Whether the identifier `test` stands anywhere in a token tree, nested groups included;
// literals and punctuation never count.
bool token_tree_mentions_test(TSNode token_tree, std::string_view source);

// `#[test]` or `#[bench]`, in any form; a path of more segments is not one.
bool is_test_marker(const Attribute& attribute);
// `#[cfg ...]` with an argument list.
bool is_cfg(const Attribute& attribute);

// Whether one of the attributes keeps what it marks for tests only: a test or bench marker, or a
// `cfg(...)` list that mentions test. Outer attributes mark an item, inner ones a whole file.
bool has_test_only_attribute(const std::vector<Attribute>& attributes, std::string_view source);
// An item of the module tree that only exists for tests: one of its attributes says so.
bool is_test_only_item(const Item& item, std::string_view source);

// The value of a string literal (escapes decoded) or raw string literal; nothing for any
// other expression or an escape that names no character.
std::optional<std::string> string_literal_value(TSNode node, std::string_view source);

}  // namespace quorvix::rust_syntax
