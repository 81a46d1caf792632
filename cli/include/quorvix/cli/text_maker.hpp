#pragma once

#include <functional>
#include <string_view>

namespace quorvix::cli {

// Makes a text by handing its pieces, in order, to the writer it is given: a large text can go
// to its file piece by piece, never held whole.
using TextMaker = std::function<void(const std::function<void(std::string_view)>& write)>;

// A text made already, handed on as one piece.
inline TextMaker whole_text(std::string_view text) {
  return [text](const std::function<void(std::string_view)>& write) { write(text); };
}

}  // namespace quorvix::cli
