#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "quorvix/plugin_api/json.hpp"
#include "toml_depth.hpp"

namespace quorvix::plugin_rust {

// Where a text stops being TOML as cargo reads it. The reader's own message is not kept: it may
// quote the text, which need not be a manifest at all.
class CargoTomlError : public std::runtime_error {
 public:
  explicit CargoTomlError(TextPlace place) : std::runtime_error("not TOML"), place(place) {}
  TextPlace place;
};

// Tables and arrays nested deeper than this are refused: cargo itself stops near 80 levels.
inline constexpr std::size_t kMaxTomlDepth = 256;

// Keys, values and tables (as count_toml_parts counts them) of one file beyond which it is refused
// unread: the Cargo.lock of a workspace of thousands of crates holds a few hundred thousand, while
// the parser's tree for millions of tiny values would take gigabytes, however small the file.
inline constexpr std::size_t kMaxTomlParts = 1'000'000;

// A text with more than kMaxTomlParts parts.
class CargoTomlTooManyParts : public std::runtime_error {
 public:
  CargoTomlTooManyParts() : std::runtime_error("too many parts") {}
};

// What a reading keeps of a document, which may be large: only the values whose key paths
// `keeps` accepts become part of the tree, while `text` meets every key and string value, kept or
// not, once the whole text has been read as TOML (so none of a text that is refused).
struct TomlReading {
  std::function<bool(std::span<const std::string_view> key_path)> keeps;
  std::function<void(std::string_view)> text;
};

// A Cargo.toml or Cargo.lock read as cargo reads it: TOML 1.1, whose inline tables may span lines
// and end with a comma, whose basic strings know `\e` and `\xHH`, and whose times may leave out
// the seconds. A few forms cargo refuses pass (non-ASCII letters and `+` in bare keys, hexadecimal
// floats), and cargo reports them itself; a leap second (`23:59:60`) is refused. Tables become
// objects, arrays arrays and strings strings; every other value, which names no file, becomes
// null, and so do the tables and arrays within an array, from which nothing that cargo reads to
// find files is taken. Throws CargoTomlError, or CargoTomlTooManyParts before parsing.
plugin_api::json::Object read_cargo_toml(std::string_view text, const TomlReading& reading);

}  // namespace quorvix::plugin_rust
