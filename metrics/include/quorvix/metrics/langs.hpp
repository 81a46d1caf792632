#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "quorvix/metrics/node.hpp"
#include "quorvix/metrics/traits.hpp"

namespace quorvix::metrics {

// The library's language index. The numbering leaves room for grammars this program is not
// built with; only these five are ever selected.
enum class LANG : std::uint8_t { Javascript = 1, Rust = 4, Python = 6, Tsx = 7, Typescript = 8 };

const TSLanguage* get_ts_language(LANG lang);

// The language of a file extension given without its dot, compared case-sensitively.
std::optional<LANG> language_for_extension(std::string_view extension);

class RustCode final : public LanguageRules {
 public:
  RustCode();
};

class PythonCode final : public LanguageRules {
 public:
  PythonCode();
};

// What TypeScript, TSX and JavaScript share; `typed` adds what only the TypeScript dialects have.
class EcmascriptRules : public LanguageRules {
 protected:
  EcmascriptRules(const TSLanguage* language, bool typed);
};

class TypescriptCode final : public EcmascriptRules {
 public:
  TypescriptCode();
};

class TsxCode final : public EcmascriptRules {
 public:
  TsxCode();
};

class JavascriptCode final : public EcmascriptRules {
 public:
  JavascriptCode();
};

// The rules of a language, built on first use.
const LanguageRules& rules_for(LANG lang);

// Parses the whole text as one document, with the calling thread's parser. Only a broken build
// can make this fail: a grammar the runtime refuses throws plugin_api::Error, no tree
// std::logic_error.
Tree parse_source(LANG lang, std::string_view source);

// The tree `parse_source` gives of `source`, made from `earlier`, the tree of `earlier_text`,
// reusing what lies outside the span in which the two texts differ.
Tree reparse_source(LANG lang, const TSTree* earlier, std::string_view earlier_text, std::string_view source);

}  // namespace quorvix::metrics
