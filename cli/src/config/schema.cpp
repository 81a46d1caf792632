/*
 * Turns a parsed TOML value tree into the Config records and renders every failure as a
 * plugin_api::Error. Reader walks the tree table by table. It checks each key against a fixed list
 * and each value's kind, and it keeps the path of keys it has entered. Failures travel as
 * ReadError, which carries a message that quotes document text, one that does not, a span and that
 * key path. The callers then choose, by Quoting, between a source-line block and a bare position.
 * For a metadata table with no source text, they use the key path instead.
 */
#include "config/schema.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

#include "quorvix/cli/number.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/json_record.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

using toml::Entry;
using toml::Kind;
using toml::Value;

// Thrown only by Reader::fail. `keys` is a copy of Reader::keys_ taken at the moment of failure.
struct ReadError {
  std::string message;
  std::string unquoted;  // the message without any key or value of the document
  toml::Span span;
  std::vector<std::string> keys;  // the keys that lead to the failing value
};

// Builds the digits least significant first by inserting each one at the front. A negative number
// recurses on its magnitude, so -305 becomes "-" + "305". The parser keeps integers between -2^63
// and 2^64 - 1, so negating is in range.
std::string integer_text(__int128 value) {
  if (value < 0) return "-" + integer_text(-value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value > 0);
  return digits;
}

// A float the way users read it: shortest round-trip digits, no exponent.
std::string display_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  // Scientific form gives the shortest round-trip digits, and the code below moves the point into
  // place. For 1.5e-3, digits "15" and exponent -3 give point -2, hence "0.0015". For 1.25e2,
  // digits "125" and point 3 give "125.0". For 1e20, "1" is padded with 20 zeros and then ".0" is
  // added.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::string sign;
  if (scientific.front() == '-') {
    sign = "-";
    scientific.remove_prefix(1);
  }
  auto e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = std::stoi(std::string(scientific.substr(e + 1)));
  // The decimal point sits after digit number exponent + 1.
  int point = exponent + 1;
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
          digits.substr(static_cast<std::size_t>(point));
  }
  return sign + out;
}

// Walks a parsed document into the configuration records. The same walk
// serves the configuration file (a date-time is a wrong type there) and a
// `Cargo.toml` metadata table (a date-time reads as its text).
class Reader {
 public:
  // When datetime_is_text_ is true, a date-time value is accepted and named wherever a string is.
  explicit Reader(bool datetime_is_text) : datetime_is_text_(datetime_is_text) {}

  // Each top-level key goes to its own reader. Unknown keys never reach the lambda because
  // read_table rejects them first.
  Config config(const Value& value) {
    Config config;
    read_table(value, "Config", {"plugin", "ignore", "rules", "output"},
               [&](const std::string& key, const Value& item) {
                 if (key == "plugin") config.plugin = text(item);
                 else if (key == "ignore") config.ignore = ignore(item);
                 else if (key == "rules") config.rules = rules(item);
                 else config.output = output(item);
               });
    return config;
  }

 private:
  [[noreturn]] void fail(std::string message, std::string unquoted, toml::Span span) const {
    // keys_ is copied, so the error keeps the path to the failing value even though the stack
    // unwinds. Both callers use a temporary Reader, so the keys_ entries that are not popped never
    // matter.
    throw ReadError{std::move(message), std::move(unquoted), span, keys_};
  }
  // A message that quotes nothing of the document.
  [[noreturn]] void fail(const std::string& message, toml::Span span) const { fail(message, message, span); }

  // These names appear in messages. They report a date-time as a string when text() would accept
  // it as one.
  std::string_view kind_name(const Value& value) const {
    switch (value.kind) {
      case Kind::boolean: return "boolean";
      case Kind::integer: return "integer";
      case Kind::floating: return "floating point";
      case Kind::string: return "string";
      case Kind::datetime: return datetime_is_text_ ? "string" : "date-time";
      case Kind::array: return "sequence";
      case Kind::table: return "map";
    }
    return "value";
  }

  // The kind and the value itself: integer `5`, string "text".
  std::string describe(const Value& value) const {
    const std::string_view kind = kind_name(value);
    switch (value.kind) {
      case Kind::boolean: return fmt::format("{} `{}`", kind, value.boolean);
      case Kind::integer: return fmt::format("{} `{}`", kind, integer_text(value.integer));
      case Kind::floating: return fmt::format("{} `{}`", kind, display_float(value.floating));
      case Kind::string: return fmt::format("{} {}", kind, plugin_api::text::debug_quoted(value.text));
      case Kind::datetime:
        return datetime_is_text_ ? fmt::format("{} {}", kind, plugin_api::text::debug_quoted(value.text))
                                 : fmt::format("{} `{}`", kind, value.text);
      case Kind::array:
      case Kind::table: return std::string(kind);
    }
    return std::string(kind);
  }

  // The quoted message shows the value itself, while the unquoted one names only its kind.
  [[noreturn]] void wrong_type(const Value& value, std::string_view expected) const {
    fail(fmt::format("invalid type: {}, expected {}", describe(value), expected),
         fmt::format("invalid type: {}, expected {}", kind_name(value), expected), value.span);
  }

  bool is_text(const Value& value) const {
    return value.kind == Kind::string || (datetime_is_text_ && value.kind == Kind::datetime);
  }

  // Entries are handled in key order, not document order, and a stable sort keeps equal keys in
  // their original order. So the first error reported is the first in key order. Each key stays on
  // keys_ while its handler runs, so a failure deeper down carries the full path, such as
  // rules.cycles.mutual. An unknown field points at the key's own span.
  template <typename Handler>
  void read_table(const Value& table, std::string_view record, std::initializer_list<std::string_view> accepted,
                  Handler&& handle) {
    if (table.kind != Kind::table) wrong_type(table, fmt::format("struct {}", record));
    std::vector<const Entry*> entries;
    for (const auto& entry : table.entries) entries.push_back(&entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry* a, const Entry* b) { return a->key < b->key; });
    for (const Entry* entry : entries) {
      if (std::find(accepted.begin(), accepted.end(), entry->key) == accepted.end()) {
        const std::string expected = plugin_api::json::expected_names(accepted);
        fail(fmt::format("unknown field `{}`, expected {}", entry->key, expected),
             fmt::format("unknown field, expected {}", expected), entry->key_span);
      }
      keys_.push_back(entry->key);
      handle(entry->key, entry->value);
      keys_.pop_back();
    }
  }

  std::string text(const Value& value) const {
    if (!is_text(value)) wrong_type(value, "a string");
    return value.text;
  }

  bool boolean(const Value& value) const {
    if (value.kind != Kind::boolean) wrong_type(value, "a boolean");
    return value.boolean;
  }

  std::vector<std::string> texts(const Value& value) const {
    if (value.kind != Kind::array) wrong_type(value, "a sequence");
    std::vector<std::string> out;
    // A failing element reports the array's key path, with no index.
    for (const auto& item : value.items) out.push_back(text(item));
    return out;
  }

  // "tests", "test_modules" and "test-modules" all set the same field. tests_seen rejects a table
  // that gives two of them. Because entries are sorted, the spelling that fails is the later one
  // in key order.
  IgnoreConfig ignore(const Value& value) {
    IgnoreConfig ignore;
    bool tests_seen = false;
    read_table(value, "IgnoreConfig", {"paths", "test-modules", "test_modules", "tests", "dev_only_crates"},
               [&](const std::string& key, const Value& item) {
                 if (key == "paths") {
                   ignore.paths = texts(item);
                 } else if (key == "dev_only_crates") {
                   ignore.dev_only_crates = boolean(item);
                 } else {
                   // The duplicate belongs to the table, not to the value under this key.
                   if (tests_seen) {
                     keys_.pop_back();
                     fail("duplicate field `tests`", value.span);
                   }
                   tests_seen = true;
                   ignore.tests = boolean(item);
                 }
               });
    return ignore;
  }

  RulesConfig rules(const Value& value) {
    RulesConfig rules;
    // Only "file" is accepted under thresholds, so its handler ignores the key.
    read_table(value, "RulesConfig", {"cycles", "thresholds"}, [&](const std::string& key, const Value& item) {
      if (key == "cycles") {
        read_table(item, "CycleRules", {"mutual", "chain"}, [&](const std::string& kind, const Value& budget) {
          (kind == "mutual" ? rules.cycles.mutual : rules.cycles.chain) = cycle_budget(budget);
        });
      } else {
        read_table(item, "ThresholdRules", {"file"}, [&](const std::string&, const Value& file) {
          rules.thresholds.file = metric_thresholds(file);
        });
      }
    });
    return rules;
  }

  // true gives allow(0) and false gives off(). An integer from 0 up to the std::uint32_t maximum
  // gives allow(n), so 7 becomes allow(7), while -1 fails. Floats and strings are wrong types.
  CycleBudget cycle_budget(const Value& value) const {
    if (value.kind == Kind::boolean) return value.boolean ? CycleBudget::allow(0) : CycleBudget::off();
    if (value.kind != Kind::integer) {
      wrong_type(value, "a bool (on/off) or a non-negative integer (max allowed cycles)");
    }
    if (value.integer < 0 || value.integer > 0xFFFFFFFF) {
      fail("cycle budget must be a non-negative integer", value.span);
    }
    return CycleBudget::allow(static_cast<std::uint32_t>(value.integer));
  }

  MetricThresholds metric_thresholds(const Value& value) {
    MetricThresholds limits;
    read_table(value, "MetricThresholds", {"hk", "cyclomatic", "cognitive", "fan_in", "fan_out", "loc"},
               [&](const std::string& key, const Value& item) {
                 double limit = threshold(item);
                 if (key == "hk") limits.hk = limit;
                 else if (key == "cyclomatic") limits.cyclomatic = limit;
                 else if (key == "cognitive") limits.cognitive = limit;
                 else if (key == "fan_in") limits.fan_in = limit;
                 else if (key == "fan_out") limits.fan_out = limit;
                 else limits.loc = limit;
               });
    return limits;
  }

  // Integers become doubles, and floats pass unless they are NaN, so infinity is accepted. Text
  // goes through parse_number, so a string like "5K" is allowed. On failure, parse_number's own
  // message is used when quoting is allowed, and the argument-less invalid_number_message() is
  // used otherwise.
  double threshold(const Value& value) const {
    if (value.kind == Kind::integer) return static_cast<double>(value.integer);
    if (value.kind == Kind::floating) {
      if (std::isnan(value.floating)) fail(invalid_number_message("nan"), invalid_number_message(), value.span);
      return value.floating;
    }
    if (is_text(value)) {
      try {
        return parse_number(value.text);
      } catch (const plugin_api::Error& error) {
        fail(error.message(), invalid_number_message(), value.span);
      }
    }
    wrong_type(value, "a number, or a string like \"5K\" / \"1.5M\"");
  }

  OutputConfig output(const Value& value) {
    OutputConfig output;
    read_table(value, "OutputConfig", {"json", "html"}, [&](const std::string& key, const Value& item) {
      (key == "json" ? output.json : output.html) = artifact(item);
    });
    return output;
  }

  OutputArtifact artifact(const Value& value) {
    OutputArtifact artifact;
    read_table(value, "OutputArtifact", {"path", "enabled"}, [&](const std::string& key, const Value& item) {
      if (key == "path") artifact.path = text(item);
      else artifact.enabled = boolean(item);
    });
    return artifact;
  }

  bool datetime_is_text_;
  // The keys from the document root to the value being read, pushed and popped by read_table.
  std::vector<std::string> keys_;
};

// The first integer above the signed 64-bit range, in document order.
const Value* first_unsigned_only_integer(const Value& value) {
  // The parser stores integers up to 2^64 - 1, so this finds those between 2^63 and that bound.
  // Table entries are searched before array items.
  if (value.kind == Kind::integer && value.integer > INT64_MAX) return &value;
  for (const auto& entry : value.entries) {
    if (auto found = first_unsigned_only_integer(entry.value)) return found;
  }
  for (const auto& item : value.items) {
    if (auto found = first_unsigned_only_integer(item)) return found;
  }
  return nullptr;
}

// The error as `quoting` lets it be told: `message` in the source line's block, or `unquoted` at
// its position alone.
plugin_api::Error rendered(std::string_view text, toml::Span span, const std::string& message,
                           const std::string& unquoted, Quoting quoting) {
  return plugin_api::Error(quoting == Quoting::file_text ? toml::render_error(text, span, message)
                                                         : toml::render_position(text, span, unquoted));
}

// Turns a syntax error into the same rendered form that schema errors get, so callers see only
// plugin_api::Error.
toml::Value parse_document(std::string_view text, Quoting quoting) {
  try {
    return toml::parse(text);
  } catch (const toml::SyntaxError& error) {
    throw rendered(text, error.span, error.what(), error.unquoted, quoting);
  }
}

}  // namespace

// Reader(false) makes a date-time a wrong type. Syntax and schema errors are both rendered against
// the same text, so their spans line up.
Config parse_config(std::string_view text, Quoting quoting) {
  toml::Value root = parse_document(text, quoting);
  try {
    return Reader(false).config(root);
  } catch (const ReadError& error) {
    throw rendered(text, error.span, error.message, error.unquoted, quoting);
  }
}

toml::Value parse_cargo_manifest(std::string_view text, Quoting quoting) {
  // cargo reads a manifest that begins with a byte order mark, as some editors write one.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Parsing and rendering both use the text after the mark is removed, so spans stay consistent
  // with the text that gets rendered.
  toml::Value root = parse_document(text, quoting);
  if (const Value* too_large = first_unsigned_only_integer(root)) {
    const std::string message = "u64 value was too large";
    throw rendered(text, too_large->span, message, message, quoting);
  }
  return root;
}

Config config_from_toml_value(const toml::Value& table, Quoting quoting) {
  try {
    return Reader(true).config(table);
  } catch (const ReadError& error) {
    // Without a position the message stands on its own line, under it the keys that lead to the
    // value. Those keys stay when nothing may be quoted: each was entered only once accepted, so
    // they are the schema's own names.
    const std::string& message = quoting == Quoting::file_text ? error.message : error.unquoted;
    // Keys are empty when the failure is at the top level, such as the root not being a table or
    // an unknown top-level field. Otherwise {"rules", "cycles", "mutual"} adds the line "in
    // `rules.cycles.mutual`".
    if (error.keys.empty()) throw plugin_api::Error(message + "\n");
    throw plugin_api::Error(fmt::format("{}\nin `{}`\n", message, fmt::join(error.keys, ".")));
  }
}

}  // namespace quorvix::cli
