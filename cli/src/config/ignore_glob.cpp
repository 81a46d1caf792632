/*
 * Translates ignore globs into RE2 patterns and matches ids against them. Translator reads the
 * glob once from left to right, appending regex text at each step. The "**" path-segment forms are
 * tried first, then single metacharacters. Character classes become code-point escapes, and every
 * other character is quoted. GlobSet compiles each translation so that '.' matches newlines, and
 * matches needs one pattern to match the whole id, after invalid UTF-8 is repaired.
 */
#include "config/ignore_glob.hpp"

#include <re2/re2.h>

#include <optional>

#include <fmt/format.h>

#include "quorvix/plugin_api/text.hpp"
#include "quorvix/plugin_api/error.hpp"

namespace quorvix::cli {

namespace {

using plugin_api::Error;

// One character of the glob: a whole UTF-8 sequence (a stray byte stands alone).
std::string_view next_char(std::string_view text, std::size_t pos) {
  auto lead = static_cast<unsigned char>(text[pos]);
  // The lead byte gives the length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4; a continuation byte
  // or 0xF8 and above gives 1.
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  // A sequence cut short by the end of the text is taken one byte at a time.
  if (pos + length > text.size()) length = 1;
  return text.substr(pos, length);
}

char32_t code_point(std::string_view ch) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]); };
  if (ch.size() == 1) return byte(0);
  // Example: "é" is C3 A9; 0xC3 & 0x1F is 0x03, and (0x03 << 6) | 0x29 is 0xE9.
  char32_t code = byte(0) & (ch.size() == 2 ? 0x1F : ch.size() == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < ch.size(); ++i) code = (code << 6) | (byte(i) & 0x3F);
  return code;
}

// The \x{E9} form keeps any character literal inside an RE2 class, including ']', '-', '^' and
// '\'.
std::string class_member(std::string_view ch) { return fmt::format("\\x{{{:X}}}", static_cast<std::uint32_t>(code_point(ch))); }

class Translator {
 public:
  explicit Translator(std::string_view glob) : glob_(glob) {}

  std::string run() {
    while (pos_ < glob_.size()) step();
    if (in_alternates_) {
      throw Error("unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)");
    }
    return out_;
  }

 private:
  bool at(std::string_view text) const { return glob_.substr(pos_).starts_with(text); }
  bool at_end_of(std::size_t pos) const {
    if (pos >= glob_.size()) return true;
    // Inside a group, a ',' or '}' also ends the current alternative, so "{**,src}" treats "**" as
    // a whole segment.
    return in_alternates_ && (glob_[pos] == ',' || glob_[pos] == '}');
  }
  bool at_segment_start() const {
    return pos_ == 0 || (in_alternates_ && (glob_[pos_ - 1] == '{' || glob_[pos_ - 1] == ','));
  }

  void step() {
    // "**" counts as a recursive wildcard only as a whole path segment.
    if (at_segment_start() && at("**") && (at_end_of(pos_ + 2) || glob_[pos_ + 2] == '/')) {
      bool slash = !at_end_of(pos_ + 2);
      out_ += slash ? "(?:/?|.*/)" : ".*";
      pos_ += slash ? 3 : 2;
      return;
    }
    if (at("/**") && at_end_of(pos_ + 3)) {
      out_ += "/.*";
      pos_ += 3;
      return;
    }
    if (at("/**/")) {
      out_ += "(?:/|/.*/)";
      pos_ += 4;
      return;
    }
    char c = glob_[pos_];
    switch (c) {
      case '*': out_ += ".*"; ++pos_; return;
      case '?': out_ += "."; ++pos_; return;
      case '[': char_class(); return;
      case '{': open_alternates(); return;
      case '}': close_alternates(); return;
      case ',':
        // Outside a group, a comma is a literal.
        out_ += in_alternates_ ? "|" : ",";
        ++pos_;
        return;
      case '\\':
        // Otherwise the character after the backslash is quoted even when it is a metacharacter.
        if (pos_ + 1 >= glob_.size()) throw Error("dangling '\\'");
        ++pos_;
        literal();
        return;
      default: literal(); return;
    }
  }

  void literal() {
    std::string_view ch = next_char(glob_, pos_);
    // The whole UTF-8 sequence is quoted as a unit, so a multibyte character is never split.
    out_ += RE2::QuoteMeta(re2::StringPiece(ch.data(), ch.size()));
    pos_ += ch.size();
  }

  void open_alternates() {
    // in_alternates_ is a single flag, so only one level of grouping can be tracked.
    if (in_alternates_) throw Error("nested alternate groups are not allowed");
    in_alternates_ = true;
    out_ += "(?:";
    ++pos_;
  }

  void close_alternates() {
    if (!in_alternates_) throw Error("unopened alternate group; missing '{' (maybe escape '}' with '[}]'?)");
    in_alternates_ = false;
    out_ += ")";
    ++pos_;
  }

  void char_class() {
    ++pos_;  // '['
    bool negated = pos_ < glob_.size() && (glob_[pos_] == '!' || glob_[pos_] == '^');
    if (negated) ++pos_;
    std::string members;
    bool first = true;
    while (true) {
      if (pos_ >= glob_.size()) throw Error("unclosed character class; missing ']'");
      std::string_view ch = next_char(glob_, pos_);
      // A ']' that comes right after '[' or '[!' is a member, so "[]a]" matches ']' or 'a'.
      if (ch == "]" && !first) break;
      first = false;
      pos_ += ch.size();
      // A '-' between two members makes a range; at either end it is itself.
      if (pos_ + 1 < glob_.size() && glob_[pos_] == '-' && glob_[pos_ + 1] != ']') {
        std::string_view last = next_char(glob_, pos_ + 1);
        // Example: "[z-a]" throws.
        if (code_point(ch) > code_point(last)) throw Error(fmt::format("invalid range; '{}' > '{}'", ch, last));
        members += class_member(ch) + "-" + class_member(last);
        pos_ += 1 + last.size();
      } else {
        members += class_member(ch);
      }
    }
    ++pos_;  // ']'
    out_ += (negated ? "[^" : "[") + members + "]";
  }

  std::string_view glob_;
  std::size_t pos_ = 0;
  bool in_alternates_ = false;
  std::string out_;
};

RE2::Options matcher_options() {
  RE2::Options options;
  // Without this, '.' from '*' would stop at a newline in an id.
  options.set_dot_nl(true);
  // Compile errors are read through ok() and error() instead of being logged.
  options.set_log_errors(false);
  return options;
}

}  // namespace

std::string glob_to_regex(std::string_view glob) { return Translator(glob).run(); }

GlobSet::GlobSet(const std::vector<std::string>& globs) {
  // The options are built once and shared by every GlobSet.
  static const RE2::Options options = matcher_options();
  for (const auto& glob : globs) {
    plugin_api::with_context(fmt::format("invalid glob: {}", glob), [&] {
      auto pattern = std::make_unique<RE2>(glob_to_regex(glob), options);
      if (!pattern->ok()) throw Error(pattern->error());
      patterns_.push_back(std::move(pattern));
    });
  }
}

GlobSet::~GlobSet() = default;
GlobSet::GlobSet(GlobSet&&) noexcept = default;
GlobSet& GlobSet::operator=(GlobSet&&) noexcept = default;

bool GlobSet::matches(std::string_view text) const {
  // Matching works on UTF-8; a stray byte in an id stands for U+FFFD.
  std::string valid;
  if (!plugin_api::text::is_valid_utf8(text)) {
    valid = plugin_api::text::to_valid_utf8(text);
    text = valid;
  }
  re2::StringPiece piece(text.data(), text.size());
  for (const auto& pattern : patterns_) {
    // FullMatch requires the pattern to cover the whole id; the first glob that matches ends the
    // search.
    if (RE2::FullMatch(piece, *pattern)) return true;
  }
  return false;
}

}  // namespace quorvix::cli
