#include <fmt/format.h>

#include "check/formats.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace {

// The percent escapes of workflow commands: in the message data, and in property values, which
// also escape ":" and ",". Azure Pipelines reads "##vso[" anywhere in a line, so the first "#" of
// such a command is escaped too; GitHub shows it as "%23", which no real name needs.
void append_percent_escaped(std::string& out, std::string_view text, bool property) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '#' && plugin_api::text::starts_runner_command_anywhere(text.substr(at))) {
      out += "%23";
      continue;
    }
    switch (c) {
      case '%': out += "%25"; break;
      case ':': out += property ? "%3A" : ":"; break;
      case ',': out += property ? "%2C" : ","; break;
      default: out += c;
    }
  }
}

// Line breaks are the format's own escapes; the other control characters of names and messages
// from the tree are shown escaped as the human format shows them, never sent to the log.
std::string escape_workflow(std::string_view text, bool property) {
  std::string out;
  for (std::string_view rest = text;;) {
    std::size_t end = rest.find_first_of("\r\n");
    append_percent_escaped(out, plugin_api::text::escape_controls(rest.substr(0, end)), property);
    if (end == std::string_view::npos) return out;
    out += rest[end] == '\r' ? "%0D" : "%0A";
    rest.remove_prefix(end + 1);
  }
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
