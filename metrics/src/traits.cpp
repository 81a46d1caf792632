/*
 * Builds per-language tables from a tree-sitter language. There is one role entry per grammar
 * symbol, and the field ids the metrics read are resolved once, at construction. symbols() returns
 * every symbol id with a given name, taking regular symbols when named is true and anonymous ones
 * otherwise. A grammar can give one name several ids, so the result is a list, empty when nothing
 * matches.
 */
#include "quorvix/metrics/traits.hpp"

#include "quorvix/metrics/node.hpp"

namespace quorvix::metrics {

LanguageRules::LanguageRules(const TSLanguage* language)
    : language_(language),
      roles_(ts_language_symbol_count(language)),
      field_parameters_(field_id(language, "parameters")),
      field_return_type_(field_id(language, "return_type")),
      field_name_(field_id(language, "name")),
      field_type_(field_id(language, "type")),
      field_key_(field_id(language, "key")) {}

std::vector<TSSymbol> LanguageRules::symbols(std::string_view name, bool named) const {
  std::vector<TSSymbol> found;
  const TSSymbolType wanted = named ? TSSymbolTypeRegular : TSSymbolTypeAnonymous;
  for (TSSymbol id = 0; id < roles_.size(); ++id) {
    if (ts_language_symbol_type(language_, id) != wanted) continue;
    const char* symbol_name = ts_language_symbol_name(language_, id);
    if (symbol_name != nullptr && name == symbol_name) found.push_back(id);
  }
  return found;
}

}  // namespace quorvix::metrics
