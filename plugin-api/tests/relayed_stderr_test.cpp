#include "quorvix/plugin_api/relayed_stderr.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvix::plugin_api {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

CommandOutcome failed_with(std::string err, std::uint64_t left_out = 0) {
  CommandOutcome outcome;
  outcome.wait_status = 101 << 8;
  outcome.err = std::move(err);
  outcome.err_left_out = left_out;
  return outcome;
}

// What cargo 1.95 wrote when a tree made it read a file it should not show, each with the
// secret planted in that file, and cargo's explanation as it is relayed; texts that quote no
// file, which name what is missing or out of date, are relayed whole.
TEST(RelayedStderr, LeavesOutWhatCargoQuotesOfAFileAndKeepsItsExplanation) {
  struct Case {
    const char* name;
    const char* stderr_text;
    const char* secret;  // none where cargo quotes no file
    const char* relayed;
  };
  const Case cases[] = {
      {"manifest linked to the environment",
       "error: unexpected key or value, expected newline, `#`\n"
       " --> work/t/e1/Cargo.toml:1:49\n"
       "  |\n"
       "1 | AWS_SECRET_ACCESS_KEY=aws-hunter2-xyz␀CARGO_HOME=/work/t/home␀HOME=/root␀LD_LIBRARY_PATH=/root/.rustup/toolchains/stable-x86_6...\n"
       "  |                                                 ^\n",
       "hunter2",
       "error: unexpected key or value, expected newline, `#`\n"
       " --> work/t/e1/Cargo.toml:1:49"},
      {"workspace member linked to a file of KEY=value lines",
       "error: string values must be quoted, expected literal string\n"
       " --> work/t/c1/m/Cargo.toml:1:14\n"
       "  |\n"
       "1 | SECRET_TOKEN=hunter2-xyz\n"
       "  |              ^^^^^^^^^^^\n"
       "error: failed to load manifest for workspace member `/work/t/c1/m`\n"
       "referenced by workspace at `/work/t/c1/Cargo.toml`\n",
       "hunter2",
       "error: string values must be quoted, expected literal string\n"
       " --> work/t/c1/m/Cargo.toml:1:14\n"
       "error: failed to load manifest for workspace member `/work/t/c1/m`\n"
       "referenced by workspace at `/work/t/c1/Cargo.toml`"},
      {"lock file linked to a credentials file",
       "error: failed to parse lock file at: /work/t/c2/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 1, column 46\n"
       "    |\n"
       "  1 | https://bot:ghp_SECRETFILE_hunter2@github.com\n"
       "    |                                              ^\n"
       "  key with no value, expected `=`\n",
       "hunter2",
       "error: failed to parse lock file at: /work/t/c2/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 1, column 46\n"
       "  key with no value, expected `=`"},
      {"the same in colour",
       "\x1b[1m\x1b[91merror\x1b[0m: failed to parse lock file at: /work/t/c2/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 1, column 46\n"
       "    |\n"
       "  1 | https://bot:ghp_SECRETFILE_hunter2@github.com\n"
       "    |                                              ^\n"
       "  key with no value, expected `=`\n",
       "hunter2",
       "error: failed to parse lock file at: /work/t/c2/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 1, column 46\n"
       "  key with no value, expected `=`"},
      {"lock file whose value has the wrong type",
       "error: failed to parse lock file at: /work/t/c8/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 1, column 11\n"
       "    |\n"
       "  1 | version = \"hunter2\"\n"
       "    |           ^^^^^^^^^\n"
       "  invalid type: string \"hunter2\", expected u32\n",
       "hunter2",
       "error: failed to parse lock file at: /work/t/c8/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 1, column 11\n"
       "  invalid type: string \"…\", expected u32"},
      {"lock file naming an unknown source",
       "error: failed to parse lock file at: /work/t/c9/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 5, column 10\n"
       "    |\n"
       "  5 | source = \"hunter2-src\"\n"
       "    |          ^^^^^^^^^^^^^\n"
       "  invalid source `hunter2-src`\n",
       "hunter2",
       "error: failed to parse lock file at: /work/t/c9/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 5, column 10\n"
       "  invalid source `…`"},
      {"lock file naming a source that holds its own quote character",
       "error: failed to parse lock file at: /work/t/l5/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 5, column 10\n"
       "    |\n"
       "  5 | source = \"x`hunter2`y, expected `z`\"\n"
       "    |          ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n"
       "  invalid source `x`hunter2`y, expected `z``\n",
       "hunter2",
       "error: failed to parse lock file at: /work/t/l5/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 5, column 10\n"
       "  invalid source `…`"},
      {"lock file with a duplicate key",
       "error: failed to parse lock file at: /work/t/l4/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 2, column 1\n"
       "    |\n"
       "  2 | a = \"hunter2\"\n"
       "    | ^\n"
       "  duplicate key\n",
       "hunter2",
       "error: failed to parse lock file at: /work/t/l4/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 2, column 1\n"
       "  duplicate key"},
      {"lock file with an integer where a string belongs",
       "error: failed to parse lock file at: /work/t/l9/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 7, column 2\n"
       "    |\n"
       "  7 |  7,\n"
       "    |  ^\n"
       "  invalid type: integer `7`, expected a string\n",
       "`7`",
       "error: failed to parse lock file at: /work/t/l9/Cargo.lock\n"
       "\n"
       "Caused by:\n"
       "  TOML parse error at line 7, column 2\n"
       "  invalid type: integer `…`, expected a string"},
      {"manifest whose version is no version",
       "error: unexpected character 'h' while parsing major version number\n"
       " --> work/t/m3/Cargo.toml:3:11\n"
       "  |\n"
       "3 | version = \"hunter2\"\n"
       "  |           ^^^^^^^^^\n",
       "hunter2",
       "error: unexpected character 'h' while parsing major version number\n"
       " --> work/t/m3/Cargo.toml:3:11"},
      {"manifest whose package name is invalid",
       "error: invalid character `!` in package name: `hunter2!x`, characters must be Unicode XID characters (numbers, `-`, `_`, or most letters)\n"
       " --> work/t/m4/Cargo.toml:2:8\n"
       "  |\n"
       "2 | name = \"hunter2!x\"\n"
       "  |        ^^^^^^^^^^^\n",
       "hunter2",
       "error: invalid character `…`, or most letters)\n"
       " --> work/t/m4/Cargo.toml:2:8"},
      {"the same in colour",
       "\x1b[1m\x1b[91merror\x1b[0m\x1b[1m: invalid character `!` in package name: `hunter2!x`, characters must be Unicode XID characters (numbers, `-`, `_`, or most letters)\x1b[0m\n"
       " \x1b[1m\x1b[94m--> \x1b[0mwork/t/m4/Cargo.toml:2:8\n"
       "  \x1b[1m\x1b[94m|\x1b[0m\n"
       "\x1b[1m\x1b[94m2\x1b[0m \x1b[1m\x1b[94m|\x1b[0m name = \"hunter2!x\"\n"
       "  \x1b[1m\x1b[94m|\x1b[0m        \x1b[1m\x1b[91m^^^^^^^^^^^\x1b[0m\n",
       "hunter2",
       "error: invalid character `…`, or most letters)\n"
       " --> work/t/m4/Cargo.toml:2:8"},
      {"manifest with an integer where a string belongs",
       "error: invalid type: integer `20260417`, expected a string or workspace\n"
       " --> work/t/m8/Cargo.toml:4:11\n"
       "  |\n"
       "4 | license = 20260417\n"
       "  |           ^^^^^^^^\n",
       "20260417",
       "error: invalid type: integer `…`, expected a string or workspace\n"
       " --> work/t/m8/Cargo.toml:4:11"},
      {"manifest value over several lines",
       "error: invalid type: sequence, expected a string or workspace\n"
       "  --> work/t/m9/Cargo.toml:4:11\n"
       "   |\n"
       " 4 |   license = [\n"
       "   |  ___________^\n"
       " 5 | |   \"hunter2-one\",\n"
       " 6 | |   \"x\",\n"
       " 7 | |   \"y\",\n"
       " 8 | |   \"z\",\n"
       " 9 | |   \"hunter2-two\",\n"
       "10 | | ]\n"
       "   | |_^\n",
       "hunter2",
       "error: invalid type: sequence, expected a string or workspace\n"
       "  --> work/t/m9/Cargo.toml:4:11"},
      {"manifest with a duplicate key",
       "error: duplicate key\n"
       " --> work/t/n3/Cargo.toml:4:1\n"
       "  |\n"
       "4 | name = \"hunter2\"\n"
       "  | ^^^^\n",
       "hunter2",
       "error: duplicate key\n"
       " --> work/t/n3/Cargo.toml:4:1"},
      {"manifest message over several lines",
       "error: invalid type: sequence, expected a string\n"
       "       \n"
       "       \n"
       "       \n"
       " --> work/t/n4/Cargo.toml:5:7\n"
       "  |\n"
       "5 | foo = { path = \"hunter2\", version = [1] }\n"
       "  |       ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n",
       "hunter2",
       "error: invalid type: sequence, expected a string\n"
       "       \n"
       "       \n"
       "       \n"
       " --> work/t/n4/Cargo.toml:5:7"},
      {"manifest with an unclosed string",
       "error: invalid multi-line basic string, expected `\"`\n"
       " --> work/t/n6/Cargo.toml:4:10\n"
       "  |\n"
       "4 | and more\n"
       "  |         ^\n",
       "and more",
       "error: invalid multi-line basic string, expected `\"`\n"
       " --> work/t/n6/Cargo.toml:4:10"},
      {"dependency missing from the cache",
       "error: no matching package named `quorvix-missing-foo` found\n"
       "location searched: crates.io index\n"
       "required by package `c6 v0.1.0 (/work/t/c6)`\n"
       "As a reminder, you're using offline mode (--offline) which can sometimes cause surprising resolution failures, if this error is too confusing you may wish to retry without `--offline`.\n",
       nullptr,
       "error: no matching package named `quorvix-missing-foo` found\n"
       "location searched: crates.io index\n"
       "required by package `c6 v0.1.0 (/work/t/c6)`\n"
       "As a reminder, you're using offline mode (--offline) which can sometimes cause surprising resolution failures, if this error is too confusing you may wish to retry without `--offline`."},
      {"path dependency on a crate of another checkout with a git dependency, offline",
       "error: failed to get `internal` as a dependency of package `private v0.1.0 (/w/private/private)`\n"
       "    ... which satisfies path dependency `private` of package `pr v0.1.0 (/w/pr/pr)`\n"
       "\n"
       "Caused by:\n"
       "  failed to load source for dependency `internal`\n"
       "\n"
       "Caused by:\n"
       "  unable to update https://deploy:glpat-SECRETtoken42@gitlab.example.com/org/internal.git\n"
       "\n"
       "Caused by:\n"
       "  can't checkout from 'https://deploy:glpat-SECRETtoken42@gitlab.example.com/org/internal.git': you are in the offline mode (--offline)\n",
       "SECRETtoken42",
       "error: failed to get `internal` as a dependency of package `private v0.1.0 (/w/private/private)`\n"
       "    ... which satisfies path dependency `private` of package `pr v0.1.0 (/w/pr/pr)`\n"
       "\n"
       "Caused by:\n"
       "  failed to load source for dependency `internal`\n"
       "\n"
       "Caused by:\n"
       "  unable to update https://…@gitlab.example.com/org/internal.git\n"
       "\n"
       "Caused by:\n"
       "  can't checkout from 'https://…@gitlab.example.com/org/internal.git': you are in the offline mode (--offline)"},
      {"lock file out of date",
       "error: cannot update the lock file /work/t/l1/Cargo.lock because --locked was passed to prevent this\n"
       "help: to generate the lock file without accessing the network, remove the --locked flag and use --offline instead.\n",
       nullptr,
       "error: cannot update the lock file /work/t/l1/Cargo.lock because --locked was passed to prevent this\n"
       "help: to generate the lock file without accessing the network, remove the --locked flag and use --offline instead."},
  };
  for (const Case& c : cases) {
    const std::string relayed = relayed_stderr(failed_with(c.stderr_text));
    if (c.secret) {
      EXPECT_THAT(relayed, Not(HasSubstr(c.secret))) << c.name;
    }
    EXPECT_EQ(relayed, c.relayed) << c.name;
  }
}

// A path dependency whose manifest lies outside the checkout: its strings are hidden wherever cargo
// quotes them, and cargo's words around them stay.
TEST(RelayedStderr, HidesTheGivenStrings) {
  const std::string err =
      "error: failed to get `p` as a dependency of package `t v0.1.0 (/w/t-feat)`\n"
      "\n"
      "Caused by:\n"
      "  failed to parse manifest at `/w/t-feat/p/Cargo.toml`\n"
      "\n"
      "Caused by:\n"
      "  feature `a` includes `SECRETfeat6` which is neither a dependency nor another feature\n"
      "\n"
      "Caused by:\n"
      "  unable to update https://deploy:SECRETgit1@git.example.com/r\n"
      "required by package `q v0.1.0-SECRETpre9 (/w/q)`\n"
      "  can't checkout from 'https://git.example.com/r?private_token=SECRETq1': you are in the offline mode\n"
      "  unable to update https://deploy:SECRETgit1@git.example.com/r?tag=SECRET+tag7\n";
  EXPECT_EQ(relayed_stderr(failed_with(err), {"p", "0.1.0", "2021", "SECRETfeat6", "https://deploy:SECRETgit1@git.example.com/r",
                                             "0.1.0-SECRETpre9"}),
            "error: failed to get `…` as a dependency of package `t v0.1.0 (/w/t-feat)`\n"
            "\n"
            "Caused by:\n"
            "  failed to parse manifest at `/w/t-feat/…/Cargo.toml`\n"
            "\n"
            "Caused by:\n"
            "  feature `a` includes `…` which is neither a dependency nor another feature\n"
            "\n"
            "Caused by:\n"
            "  unable to update …\n"
            "required by package `q v… (/w/q)`\n"
            "  can't checkout from 'https://git.example.com/r?private_token=…': you are in the offline mode\n"
            "  unable to update …?tag=…");
}

// A one-line lock file of 100 kB beginning with the secret, as cargo reports it, cut by the
// runner's bound in the middle of the quoted line.
TEST(RelayedStderr, ShowsOnlyWholeLinesOfACutStandardErrorAndCountsTheRest) {
  const std::string head =
      "error: failed to parse lock file at: /work/t/c3/Cargo.lock\n"
      "\n"
      "Caused by:\n"
      "  TOML parse error at line 1, column 100008\n"
      "    |\n";
  const std::string full = head + "  1 | hunter2" + std::string(100000, 'a') + "\n    | " + std::string(100007, ' ') +
                           "^\n  key with no value, expected `=`\n";
  const std::string relayed = relayed_stderr(failed_with(full.substr(0, kKeptStderrBytes), full.size() - kKeptStderrBytes));
  EXPECT_EQ(relayed, "error: failed to parse lock file at: /work/t/c3/Cargo.lock\n\nCaused by:\n"
                     "  TOML parse error at line 1, column 100008\n(" +
                         std::to_string(full.size() - head.size()) + " more bytes not shown)");
  EXPECT_EQ(relayed_stderr(failed_with("error: no line feed within the bound", 7)), "(43 more bytes not shown)");
  // The bound falls between a message and its location line: the message may quote the file.
  const std::string message = "error: invalid type: string \"hunter2\", expected a boolean, a vector of strings, or workspace\n";
  const std::string location = " --> work/t/p1/Cargo.toml:4:11\n  |\n4 | publish = \"hunter2\"\n  |           ^^^^^^^^^\n";
  EXPECT_EQ(relayed_stderr(failed_with("warning: first\n\n" + message, location.size())),
            "warning: first\n\nerror: invalid type: string \"…\", expected a boolean, a vector of strings, or workspace\n(" +
                std::to_string(location.size()) + " more bytes not shown)");
}

}  // namespace
}  // namespace quorvix::plugin_api
