#pragma once

// A TOML 1.1 reader that keeps byte spans of keys and values and holds every
// integer of the signed and unsigned 64-bit ranges, which the configuration
// messages need and general-purpose readers do not give.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvix::cli::toml {

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

enum class Kind { string, integer, floating, boolean, datetime, array, table };

struct Entry;

struct Value {
  Kind kind = Kind::table;
  Span span;
  std::string text;       // string contents, or a date-time as written (seconds left out as ":00")
  __int128 integer = 0;   // within -2^63 .. 2^64-1
  double floating = 0;
  bool boolean = false;
  std::vector<Value> items;     // array elements
  std::vector<Entry> entries;   // table entries in document order

  // Bookkeeping of the TOML rules on defining tables.
  enum class Origin { value, implicit, header, dotted, frozen, table_array } origin = Origin::value;

  const Value* find(std::string_view key) const;
};

struct Entry {
  std::string key;
  Span key_span;
  Value value;
};

// A failure at a place in the document. The message may quote the document (a key); `unquoted`
// says the same without any of its text, for a document that must not be shown.
struct SyntaxError : std::runtime_error {
  SyntaxError(const std::string& message, std::string unquoted, Span span)
      : std::runtime_error(message), unquoted(std::move(unquoted)), span(span) {}
  std::string unquoted;
  Span span;
};

// Reads a whole document into its root table. Throws SyntaxError.
Value parse(std::string_view text);

// The five-line "TOML parse error at line L, column C" block, every line ended by a line break.
std::string render_error(std::string_view text, Span span, std::string_view message);

// Its first line and the message alone, for a document none of whose text may be shown.
std::string render_position(std::string_view text, Span span, std::string_view message);

}  // namespace quorvix::cli::toml
