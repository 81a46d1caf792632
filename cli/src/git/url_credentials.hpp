#pragma once

#include <string>
#include <string_view>

namespace quorvix::cli {

// A URL with a scheme ("name://") whose authority holds a user name, a
// password or a token before "@" loses that part and its "@", and the query
// parameters that carry a credential ("private_token", "access_token",
// "token", "password", "api_key", ...) are removed; any other text (the
// scp-like "user@host:path" form included) comes back unchanged.
std::string strip_url_credentials(std::string_view url);

// The same URLs with their credential parts shown as "***" instead, for texts
// that are echoed and stored.
std::string mask_url_credentials(std::string_view url);

}  // namespace quorvix::cli
