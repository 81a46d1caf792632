#pragma once

#include <string>
#include <vector>

#include "quorvix/plugin_api/process.hpp"

namespace quorvix::plugin_api {

// What a command wrote to standard error, as an error of ours may show it: the tool's own
// explanation, never the text of a file it quotes. A tree can make cargo read any file, a
// secret one outside included, and cargo shows the lines it failed on. So the excerpt in which a
// diagnostic shows a file ("3 | text", the bars and carets under it, "...") is left out, and in
// the message of a diagnostic that points into a file, the values it quotes before saying what
// was expected become "…". Terminal styles are removed, so a coloured excerpt is known as one.
// Wherever they appear, the `hidden` strings (what the caller knows the command may quote of files
// that must not be shown), the user information of URLs and the values of their queries become
// "…" too.
// A standard error that was cut ends with "(N more bytes not shown)", N counting from the last
// whole line kept; its last message is taken to point into a file, whose location line was cut.
// Valid UTF-8 without surrounding white space; empty when nothing is left.
std::string relayed_stderr(const CommandOutcome& outcome, const std::vector<std::string>& hidden = {});

}  // namespace quorvix::plugin_api
