#include "quorvix/plugin_api/urls_in_text.hpp"

#include <gtest/gtest.h>

namespace quorvix::plugin_api::text {
namespace {

TEST(UrlUserInfo, MasksTheUserInformationOfEveryUrlInATextAndNothingElse) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"unable to update https://deploy:glpat-SECRET@gitlab.example.com/org/internal.git",
       "unable to update https://…@gitlab.example.com/org/internal.git"},
      {"https://token@host/x", "https://…@host/x"},
      {"http://u:p@host:8080", "http://…@host:8080"},
      // Every scheme cargo and git use, and any other.
      {"ssh://git@host/r", "ssh://…@host/r"},
      {"git://u:t@host/r", "git://…@host/r"},
      {"sparse+https://u:t@reg.example/i/", "sparse+https://…@reg.example/i/"},
      {"registry+https://u:t@reg.example/i", "registry+https://…@reg.example/i"},
      {"git+ssh://u@host/r?rev=1#abc", "git+ssh://…@host/r?rev=1#abc"},
      {"x-my.v2+s://u@h", "x-my.v2+s://…@h"},
      // A token holding ":", an escaped or raw "@": the last "@" of the authority closes it.
      {"https://u:a:b%40c@host/", "https://…@host/"},
      {"https://u:a@b@host/", "https://…@host/"},
      // The authority ends at the path, the query, the fragment or white space.
      {"https://host/a@b", "https://host/a@b"},
      {"https://host?next=a@b", "https://host?next=a@b"},
      {"https://host#a@b", "https://host#a@b"},
      {"https://host mail me@example.com", "https://host mail me@example.com"},
      // Several URLs on a line, one at the end of the text, quotes and backticks around them.
      {"`https://a:1@h1/x` and 'ssh://b@h2' then \"git+https://c:3@h3\"",
       "`https://…@h1/x` and 'ssh://…@h2' then \"git+https://…@h3\""},
      {"from https://a@h1,https://b@h2", "from https://…@h1,https://…@h2"},
      {"ends with https://t@host", "ends with https://…@host"},
      // Already masked, no user information, the scp-like form, no scheme.
      {"--git.origin https://***@host/a.git", "--git.origin https://***@host/a.git"},
      {"https://…@host/a.git https://@host", "https://…@host/a.git https://@host"},
      {"git@github.com:team/x.git", "git@github.com:team/x.git"},
      {"://u@h and 1://u@h", "://u@h and 1://u@h"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(without_url_user_info(c.text), c.shown) << c.text;
}

TEST(UrlQueryValues, MasksTheValueOfEveryFieldOfEveryUrlsQueryAndKeepsTheNames) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"unable to update https://gitlab.example.com/org/internal.git?private_token=SECRET",
       "unable to update https://gitlab.example.com/org/internal.git?private_token=…"},
      // As cargo quotes a git source with its tag, branch or revision.
      {"can't checkout from 'https://host/r.git?tag=SECRET+tag': you are in the offline mode",
       "can't checkout from 'https://host/r.git?tag=…': you are in the offline mode"},
      {"`git+https://host/r?branch=a%2Fb&rev=abc#abcdef` x", "`git+https://host/r?branch=…&rev=…#abcdef` x"},
      // Right after the host, with an empty value, without "=", with an empty field.
      {"https://host?a=1&b=&c&&d=2", "https://host?a=…&b=&…&&d=…"},
      {"http://u@host:8080/p?k=v\nnext", "http://u@host:8080/p?k=…\nnext"},
      // A quote ends a value; "'" in a path does not end the path.
      {"\"ssh://h/it's?k=v\" x", "\"ssh://h/it's?k=…\" x"},
      // No query, or a "?" after the URL's end or outside any URL.
      {"did you mean https://host/x? or what?k=v", "did you mean https://host/x? or what?k=v"},
      {"see https://host/a b?k=v", "see https://host/a b?k=v"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(without_url_query_values(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace quorvix::plugin_api::text
