#include "printed_url.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quorvix::plugin_rust {
namespace {

// The forms are the ones cargo prints of a git source written so in a manifest.
TEST(PrintedUrl, GivesTheHostAndPathOfAWebUrlAsCargoPrintsThem) {
  struct Case {
    const char* written;
    std::optional<std::string> printed;
  } cases[] = {
      {"https://GitLab.Example.com/org/internal.git?private_token=t", "gitlab.example.com/org/internal.git"},
      {"HTTPS://h.example.com:443", "h.example.com/"},
      {"https://deploy:tok@h.example.com:0443/x#f", "h.example.com/x"},
      {"http://h.example.com:8080\\a\\b", "h.example.com:8080/a/b"},
      {"https://h.example.com/org/SECRET path.git", "h.example.com/org/SECRET%20path.git"},
      {"https://h.example.com/a/../SECRETdot/./x", "h.example.com/SECRETdot/x"},
      {"https://h.example.com/a/%2E%2e", "h.example.com/"},
      {"https://h.example.com/Ünï/S`{x}", "h.example.com/%C3%9Cn%C3%AF/S%60%7Bx%7D"},
      {"https://[::1]:443/x", "[::1]/x"},
      // Printed as written.
      {"ssh://git@Git.Example.COM:22/Org/x.git?k=v", "Git.Example.COM:22/Org/x.git"},
      {"sparse+https://Reg.Example/i/", "Reg.Example/i/"},
      // The scp form, as the "ssh://" URL cargo suggests for it.
      {"git@GitLab.Example.com:org/SECRET.git", "GitLab.Example.com/org/SECRET.git"},
      {"git@h.example.com:/abs/x.git?k=v", "h.example.com//abs/x.git"},
      {"git@h.example.com/org:x:y.git", "h.example.com/org/x:y.git"},
      {"git@", std::nullopt},
      {"deploy@h.example.com:org/x.git", std::nullopt},
      // No URL.
      {"https:///x", std::nullopt},
      {"1a://host/x", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(printed_url_host_and_path(c.written), c.printed) << c.written;
}

}  // namespace
}  // namespace quorvix::plugin_rust
