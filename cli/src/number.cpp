/*
 * Parses numbers written for people. Underscores are dropped, a trailing K, M or G multiplies by a
 * thousand, a million or a billion, and what remains must be a strict decimal float literal before
 * strtod reads it. The unsigned-integer parser checks against a ceiling given by the caller and
 * returns its failure as a message instead of throwing.
 */
#include "quorvix/cli/number.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

constexpr std::string_view expected_forms = "(expected e.g. 500000, 5_000_000, 5K, 1.5M)";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `lower` must already be lower case, and only ASCII letters in `text` are folded.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Decimal float syntax: sign, digits with optional fraction, optional exponent,
// or inf / infinity in any letter case. No hexadecimal, no blanks. "nan" is
// left out on purpose: a limit that compares false with every value would
// silently switch its rule off.
bool is_float_literal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string_view rest = text.substr(i);
  // The sign has already been skipped, so "-inf" and "+Infinity" match here.
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) return true;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  // At least one digit is needed before or after the point: "." and "e5" fail, while ".5" and "5."
  // pass.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

}  // namespace

std::string invalid_number_message(std::string_view text) {
  return fmt::format("invalid number {} {}", text, expected_forms);
}

std::string invalid_number_message() { return fmt::format("invalid number {}", expected_forms); }

double parse_number(std::string_view text) {
  // Blanks are trimmed and underscores removed, so " 5_000_000 " becomes "5000000".
  std::string cleaned;
  for (char c : plugin_api::text::trim_unicode_space(text)) {
    if (c != '_') cleaned += c;
  }
  double multiplier = 1;
  if (!cleaned.empty()) {
    // Only one suffix letter is taken: "1.5M" becomes "1.5" times 1e6, which is 1500000. In "5KK"
    // the remaining "5K" then fails the literal check.
    switch (cleaned.back()) {
      case 'K': case 'k': multiplier = 1e3; break;
      case 'M': case 'm': multiplier = 1e6; break;
      case 'G': case 'g': multiplier = 1e9; break;
      default: break;
    }
    if (multiplier != 1) cleaned.pop_back();
  }
  // The cause is wrapped in a message that quotes the text exactly as given, not the cleaned form.
  auto fail = [&](const char* cause) { return plugin_api::Error(cause).context(invalid_number_message(text)); };
  if (cleaned.empty()) throw fail("cannot parse float from empty string");
  if (!is_float_literal(cleaned)) throw fail("invalid float literal");
  // strtod reads the checked literal; out-of-range magnitudes become inf or 0 as intended.
  return std::strtod(cleaned.c_str(), nullptr) * multiplier;
}

// One leading "+" is allowed. A "-", blanks and underscores all count as invalid digits.
UnsignedParse parse_unsigned(std::string_view text, std::uint64_t max) {
  if (text.empty()) return {0, "cannot parse integer from empty string"};
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return {0, "invalid digit found in string"};
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return {0, "invalid digit found in string"};
    auto digit = static_cast<std::uint64_t>(c - '0');
    // This tests for overflow before multiplying. With max 255 and value 25, digit 5 gives
    // (255-5)/10 = 25, which is not over 25, so 255 is accepted. Digit 6 gives 249/10 = 24, so 256
    // is reported as too large.
    if (value > (max - digit) / 10) return {0, "number too large to fit in target type"};
    value = value * 10 + digit;
  }
  // A null message means success.
  return {value, nullptr};
}

}  // namespace quorvix::cli
