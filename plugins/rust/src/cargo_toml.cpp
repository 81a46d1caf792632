#include "cargo_toml.hpp"

// toml++ 3.3 reads TOML 1.1 only when compiled from its headers with its unreleased features on.
// That switch changes what the parser accepts without changing the library's symbol names, so
// this file alone compiles toml++ that way, inside a namespace of its own: the compiled library
// that the rest of the program links keeps its definitions, and nothing of this copy is seen
// outside this file but read_cargo_toml.
#ifdef TOMLPLUSPLUS_H
#error "toml++ must be included here first, to be put into its own namespace"
#endif
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
#define toml quorvix_cargo_toml
#include <toml++/toml.h>
#undef toml

namespace quorvix::plugin_rust {

namespace {

namespace json = plugin_api::json;
namespace toml11 = ::quorvix_cargo_toml;

json::Object converted_table(const toml11::table& table);

json::Value converted(const toml11::node& node) {
  if (const auto* table = node.as_table()) return converted_table(*table);
  if (const auto* array = node.as_array()) {
    json::Array elements;
    elements.reserve(array->size());
    for (const auto& element : *array) elements.push_back(converted(element));
    return elements;
  }
  if (const auto* text = node.as_string()) return json::Value(text->get());
  return {};
}

json::Object converted_table(const toml11::table& table) {
  json::Object members;
  // toml++ keeps keys in byte order, in which the object takes them at once.
  for (const auto& [key, value] : table) members.set(std::string(key.str()), converted(value));
  return members;
}

}  // namespace

json::Object read_cargo_toml(std::string_view text) {
  // The parser and the tree it builds recurse once per level.
  if (const auto place = place_too_deep(text, kMaxTomlDepth)) throw CargoTomlError(*place);
  try {
    return converted_table(toml11::parse(text));
  } catch (const toml11::parse_error& error) {
    throw CargoTomlError({error.source().begin.line, error.source().begin.column});
  }
}

}  // namespace quorvix::plugin_rust
