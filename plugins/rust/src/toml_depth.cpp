#include "toml_depth.hpp"

#include <algorithm>
#include <vector>

#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace {

// The index just past the string that opens at `at` with `quote`, or where a one-line string
// breaks off at the end of its line. Backslashes escape only in basic strings.
std::size_t past_string(std::string_view text, std::size_t at, char quote) {
  const bool basic = quote == '"';
  const std::string_view triple = basic ? R"(""")" : "'''";
  if (text.substr(at, 3) == triple) {
    for (std::size_t next = at + 3; next < text.size(); ++next) {
      if (basic && text[next] == '\\') {
        ++next;
      } else if (text.substr(next, 3) == triple) {
        return next + 3;
      }
    }
    return text.size();
  }
  for (std::size_t next = at + 1; next < text.size(); ++next) {
    if (basic && text[next] == '\\') {
      ++next;
    } else if (text[next] == quote) {
      return next + 1;
    } else if (text[next] == '\n') {
      return next;
    }
  }
  return text.size();
}

TextPlace place_of(std::string_view text, std::size_t at) {
  TextPlace place;
  for (std::size_t index = 0; index < at; ++index) {
    if (text[index] == '\n') {
      ++place.line;
      place.column = 1;
    } else if (!plugin_api::text::is_continuation_byte(text[index])) {
      ++place.column;
    }
  }
  return place;
}

// Calls `visit` with the index of every byte outside strings and comments, until it returns false.
template <typename Visit>
void visit_punctuation(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"' || c == '\'') {
      at = past_string(text, at, c) - 1;
    } else if (c == '#') {
      while (at + 1 < text.size() && text[at + 1] != '\n') ++at;
    } else if (!visit(at)) {
      return;
    }
  }
}

}  // namespace

std::optional<TextPlace> place_too_deep(std::string_view text, std::size_t max_depth) {
  // The depth at each open bracket; first the depth of the table the last header named.
  std::vector<std::size_t> open{0};
  std::size_t dots = 0;       // of the key (and value) since the last comma, bracket or line
  bool in_value = false;      // past the `=` of a top-level line
  bool in_header = false;     // between the brackets of a table header
  std::size_t header_depth = 0;
  std::optional<TextPlace> too_deep;
  visit_punctuation(text, [&](std::size_t at) {
    const char c = text[at];
    if (c == '\n' && open.size() == 1) {
      dots = 0;
      in_value = false;
    } else if (c == '=') {
      in_value = true;
    } else if (c == ',') {
      dots = 0;
    } else if (c == '.' || c == '[' || c == '{') {
      if (c == '.') {
        ++dots;
      } else {
        if (open.size() == 1 && !in_value && !in_header) {
          // A header names its table from the root.
          in_header = true;
          header_depth = 0;
          open.front() = 0;
        }
        open.push_back(open.back() + dots + 1);
        dots = 0;
      }
      if (open.back() + dots > max_depth) {
        too_deep = place_of(text, at);
        return false;
      }
    } else if ((c == ']' || c == '}') && open.size() > 1) {
      const std::size_t closed = open.back() + dots;
      open.pop_back();
      dots = 0;
      if (in_header) {
        // `[[a.b]]` nests its table in the array that its inner bracket opens.
        header_depth = std::max(header_depth, closed);
        if (open.size() == 1) {
          in_header = false;
          open.front() = header_depth;
        }
      }
    }
    return true;
  });
  return too_deep;
}

std::size_t count_toml_parts(std::string_view text) {
  std::size_t parts = 0;
  visit_punctuation(text, [&](std::size_t at) {
    const char c = text[at];
    if (c == ',' || c == '=' || c == '[' || c == '{' || c == '.') ++parts;
    return true;
  });
  return parts;
}

}  // namespace quorvix::plugin_rust
