#include <fmt/format.h>

#include "check/formats.hpp"

namespace quorvix::cli {

namespace {

// Escaping of workflow commands: the message data, and property values, which also escape ":" and ",".
std::string escape_workflow(std::string_view text, bool property) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      case ':': out += property ? "%3A" : ":"; break;
      case ',': out += property ? "%2C" : ","; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

void print_github(std::string& out, const std::vector<Violation>& shown) {
  for (const Violation& v : shown) {
    std::string file;
    if (auto path = target_relative_path(v.location)) {
      file = fmt::format("file={},line={},", escape_workflow(*path, true), v.line.value_or(1));
    }
    std::string title = escape_workflow(fmt::format("quorvix {} ({})", v.rule, v.graph), true);
    out += fmt::format("::error {}title={}::{}\n", file, title, escape_workflow(located_message(v), false));
  }
}

}  // namespace quorvix::cli
