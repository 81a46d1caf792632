/*
 * Checks and repairs UTF-8 by walking well-formed sequences. is_valid_utf8 stops at the first
 * ill-formed one. lossy_utf8 replaces each maximal ill-formed subpart with U+FFFD and copies
 * everything else, and path_text applies it to a path's native bytes. Both rely on sequence_length
 * to report a length, or 0 together with the subpart length.
 */
#include "quorvix/plugin_javascript/utf8.hpp"

#include <cstddef>

namespace quorvix::plugin_javascript {

namespace {

// Length of the well-formed sequence starting at `at`, or 0 when there is none;
// `subpart` then receives the length of the maximal ill-formed subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t at, std::size_t& subpart) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's range is narrowed for four leads, following the standard UTF-8 table. E0 and
  // F0 exclude overlong forms, ED excludes surrogates, and F4 excludes values above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // C0 and C1 would only encode overlong forms, and F5 to FF never begin a sequence, so these fall
  // through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut off by the end of input is ill-formed. `subpart` then covers the bytes
    // matched so far.
    if (at + i >= s.size()) return 0;
    const unsigned char next = byte(at + i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) return 0;
    subpart = i + 1;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t subpart = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at, subpart);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// For "\xE2\x82A", the lead needs 3 bytes and \x82 fits, so subpart becomes 2. 'A' does not fit,
// so one U+FFFD replaces the two bytes and 'A' is copied. The output is "\xEF\xBF\xBDA".
std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t subpart = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at, subpart);
    if (length == 0) {
      // The UTF-8 encoding of U+FFFD. Advancing by `subpart`, which is at least 1, guarantees
      // progress.
      text += "\xEF\xBF\xBD";
      at += subpart;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

// A file name like "name-\xff.js" becomes "name-" followed by U+FFFD and ".js", which is the id
// the tests expect.
std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace quorvix::plugin_javascript
