#pragma once

// The text reader behind parse() and LocatedDocument; private to this component.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quorvix/plugin_api/json.hpp"

namespace quorvix::plugin_api::json {

class Parser {
 public:
  // With `offsets`, repeated keys are errors and the start offset of every value is recorded in
  // the order a depth-first walk of the finished tree (members in key order) visits them.
  Parser(std::string_view text, std::vector<std::size_t>* offsets) : text_(text), offsets_(offsets) {}

  Value parse_document();

 private:
  Value parse_value(std::size_t depth);
  Value parse_object(std::size_t depth);
  Value parse_array(std::size_t depth);
  Value parse_number();
  std::string parse_string();
  void parse_literal(std::string_view word);
  unsigned parse_hex4();
  void append_utf8_sequence(std::string& out);
  void skip_whitespace();
  bool at_end() const { return pos_ >= text_.size(); }
  [[noreturn]] void fail_at(std::size_t offset, std::string_view message) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<std::size_t>* offsets_;
};

// " at line L column C" for a byte offset: lines from 1, columns in characters from 1; an offset
// at the end of the text names the last character read (column 0 on an empty line).
std::string position_text(std::string_view text, std::size_t offset);

}  // namespace quorvix::plugin_api::json
