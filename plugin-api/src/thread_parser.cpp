#include "quorvix/plugin_api/thread_parser.hpp"

#include <tree_sitter/api.h>

#include <memory>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/grammar_error.hpp"

namespace quorvix::plugin_api {

TSParser& thread_parser(const TSLanguage* language) {
  using ParserHandle = std::unique_ptr<TSParser, decltype(&ts_parser_delete)>;
  thread_local std::vector<std::pair<const TSLanguage*, ParserHandle>> parsers;
  for (auto& [known, parser] : parsers) {
    if (known == language) return *parser;
  }
  ParserHandle parser(ts_parser_new(), ts_parser_delete);
  if (!ts_parser_set_language(parser.get(), language)) throw refused_grammar(ts_language_abi_version(language));
  return *parsers.emplace_back(language, std::move(parser)).second;
}

}  // namespace quorvix::plugin_api
