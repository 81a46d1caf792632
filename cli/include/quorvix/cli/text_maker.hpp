#pragma once

#include <functional>
#include <string_view>

namespace quorvix::cli {

// Makes a text by handing its pieces, in order, to the writer it is given: a large text can go
// to its file piece by piece, never held whole.
using TextMaker = std::function<void(const std::function<void(std::string_view)>& write)>;

}  // namespace quorvix::cli
