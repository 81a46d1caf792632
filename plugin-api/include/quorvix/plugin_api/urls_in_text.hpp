#pragma once

#include <string>
#include <string_view>

namespace quorvix::plugin_api::text {

// Whether `name` is a URL scheme: a letter, then letters, digits, "+", "-" or ".".
bool is_url_scheme(std::string_view name);

// The text with the user information of every URL in it ("https://user:token@host/…",
// "ssh://git@host", "sparse+https://token@host/…", any "scheme://") shown as "…": the user name,
// password or token before the last "@" of the authority, which ends at the first "/", "?", "#"
// or white space. A URL's user information is a credential as often as not, and a tree can make
// the tools we run print another project's. User information that is already masked ("***", "…")
// stays; the scp-like "user@host:path" form, which holds no secret, and an "@" in a path stay too.
std::string without_url_user_info(std::string_view text);

// The text with the value of every field of every URL's query shown as "…", its name kept
// ("https://host/r.git?private_token=…&tag=…"): a token in a query is as much a credential as user
// information, and cargo puts a git source's branch, tag or revision there. A field without "="
// is taken for a value. The path ends at "?", "#", white space, '"', "`", "<" or ">", which a URL
// never holds raw there; a value ends at "&", "#", white space or a quote character.
std::string without_url_query_values(std::string_view text);

}  // namespace quorvix::plugin_api::text
