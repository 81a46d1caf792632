#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvix::plugin_rust {

// The host and path of a URL, without its user information, query and fragment, as cargo prints
// them: a web URL's ("https://User@GitLab.Example.com:443/a b" gives "gitlab.example.com/a%20b")
// with the host lower-cased, the scheme's default port left out, "/" as the path of a bare host,
// "." and ".." segments resolved, "\" read as "/", and what a path never holds raw
// percent-encoded; another scheme's ("ssh://", "git://") as written, and so a git URL in scp form
// ("git@host:org/x.git"), which cargo prints as the "ssh://git@host/org/x.git" it suggests instead.
// Nothing for other strings.
std::optional<std::string> printed_url_host_and_path(std::string_view string);

}  // namespace quorvix::plugin_rust
