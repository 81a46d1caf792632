#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "git/git_info.hpp"
#include "git/git_query_environment.hpp"
#include "git/url_credentials.hpp"
#include "pipeline_support.hpp"
#include "quorvix/cli/timer.hpp"

namespace quorvix::cli {
namespace {

using test_support::ScratchDir;
using test_support::write_file;
using ::testing::HasSubstr;

// A repository with one commit on "main", made with the real git.
class GitRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(repo / "a.txt", "a\n");
    write_file(repo / "b.txt", "b\n");
    test_support::make_git_repo(repo.path());
  }

  std::string git(const std::vector<std::string>& args) { return test_support::git_in(repo.path(), args); }

  std::optional<graph::GitInfo> collect(const GitOverrides& overrides = {}) {
    return test_support::capture_stderr(log, [&] { return collect_git_info(repo.path(), overrides); });
  }

  ScratchDir repo;
  std::string log;
};

TEST_F(GitRepo, ReadsBranchCommitDirtyCountAndOrigin) {
  write_file(repo / "a.txt", "changed\n");
  write_file(repo / "b.txt", "changed\n");
  write_file(repo / "new.txt", "untracked\n");
  git({"remote", "add", "origin", "git@example.com:team/project.git"});
  auto info = collect();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->branch, "main");
  EXPECT_EQ(info->commit, git({"rev-parse", "HEAD"}).substr(0, 12));
  EXPECT_EQ(info->dirty_files, 3u);
  EXPECT_EQ(info->origin, "git@example.com:team/project.git");  // scp-like form kept
  for (const char* label : {"git rev-parse --abbrev-ref HEAD", "git rev-parse --short=12 HEAD",
                            "git status --porcelain", "git config --get remote.origin.url"}) {
    EXPECT_THAT(log, HasSubstr(std::string("↳ ") + label + " — "));
  }
}

TEST_F(GitRepo, CleanTreeWithoutRemoteHasNoOrigin) {
  auto info = collect();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->dirty_files, 0u);
  EXPECT_FALSE(info->origin);
}

TEST_F(GitRepo, CredentialsNeverReachTheOrigin) {
  git({"remote", "add", "origin", "https://ci-user:s3cr3t@example.com/team/project.git?private_token=s3cr3t"});
  EXPECT_EQ(collect()->origin, "https://example.com/team/project.git");
  GitOverrides overrides;
  overrides.origin = "https://token@example.com/x.git";
  EXPECT_EQ(collect(overrides)->origin, "https://example.com/x.git");
}

TEST_F(GitRepo, DetachedCheckoutReportsHead) {
  git({"checkout", "-q", "--detach"});
  EXPECT_EQ(collect()->branch, "HEAD");
}

TEST_F(GitRepo, OverridesReplaceSingleFacts) {
  write_file(repo / "a.txt", "changed\n");
  GitOverrides overrides;
  overrides.commit = " abc ";
  overrides.dirty_files = 0;
  auto info = collect(overrides);
  EXPECT_EQ(info->branch, "main");
  EXPECT_EQ(info->commit, " abc ");
  EXPECT_EQ(info->dirty_files, 0u);
  EXPECT_THAT(log, ::testing::Not(HasSubstr("git status")));
}

// Programs the repository's own configuration names, each writing a marker file when run:
// the fsmonitor hook, a hook run when the index is written, a filter driver's clean command
// and a long-running filter process (whose driver name holds a dot), and a submodule's
// fsmonitor hook and clean filter. `git status` would start every one of them on files whose
// stat data changed.
TEST_F(GitRepo, RepositoryConfigurationRunsNothing) {
  ScratchDir outside;
  auto marker_script = [&](const std::string& name, const std::string& tail = "") {
    write_file(outside / name, "#!/bin/sh\ntouch '" + (outside / (name + ".ran")).string() + "'\n" + tail, true);
    return (outside / name).string();
  };
  ScratchDir sub;
  write_file(sub / "s.txt", "s\n");
  write_file(sub / ".gitattributes", "s.txt filter=subevil\n");
  test_support::make_git_repo(sub.path());
  git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", sub.path().string(), "sub"});
  write_file(repo / ".gitattributes", "a.txt filter=evil\nb.txt filter=long.running\n");
  git({"add", "."});
  git({"-c", "user.name=T", "-c", "user.email=t@example.com", "commit", "-q", "-m", "second"});

  git({"config", "core.fsmonitor", marker_script("fsmonitor")});
  marker_script("post-index-change");
  git({"config", "core.hooksPath", outside.path().string()});
  git({"config", "filter.evil.clean", marker_script("clean", "cat\n")});
  git({"config", "filter.evil.required", "true"});
  git({"config", "filter.long.running.process", marker_script("process")});
  test_support::git_in(repo / "sub", {"config", "core.fsmonitor", marker_script("submodule-fsmonitor")});
  test_support::git_in(repo / "sub", {"config", "filter.subevil.clean", marker_script("submodule-clean", "cat\n")});
  // Newer times make git look at the contents again.
  for (const char* name : {"a.txt", "b.txt", "sub/s.txt"}) {
    std::filesystem::last_write_time(repo / name, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  }

  auto info = collect();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->branch, "main");
  EXPECT_EQ(info->dirty_files, 0u);
  for (const auto& entry : std::filesystem::directory_iterator(outside.path())) {
    EXPECT_NE(entry.path().extension(), ".ran") << entry.path().filename() << " was run";
  }
}

// A tree shaped as a bare repository is not taken for one: its configuration is the tree's.
TEST_F(GitRepo, ABareRepositoryIsNotFoundImplicitly) {
  ScratchDir bare;
  git({"clone", "-q", "--bare", repo.path().string(), (bare / "tree").string()});
  EXPECT_FALSE(test_support::capture_stderr(log, [&] { return collect_git_info(bare / "tree", {}); }));
}

TEST(GitQueryEnvironment, SettingsFollowInheritedOnesAndFilterNamesAreReadWhole) {
  using namespace std::literals;
  EXPECT_EQ(filter_driver_names("filter.evil.clean\0filter.long.running.process\0filter.evil.required\0filter.plain\0"sv),
            (std::vector<std::string>{"evil", "long.running"}));
  test_support::ScopedEnv inherited("GIT_CONFIG_COUNT", "2");
  auto environment = git_query_environment({"a=b"});
  auto value = [&](const std::string& name) {
    for (const auto& [key, text] : environment) {
      if (key == name) return text;
    }
    return std::string("(unset)");
  };
  EXPECT_EQ(value("GIT_CONFIG_COUNT"), "8");
  EXPECT_EQ(value("GIT_CONFIG_KEY_1"), "(unset)");
  EXPECT_EQ(value("GIT_CONFIG_KEY_2"), "core.fsmonitor");
  EXPECT_EQ(value("GIT_CONFIG_KEY_4"), "safe.bareRepository");
  EXPECT_EQ(value("GIT_CONFIG_KEY_5"), "filter.a=b.clean");
  EXPECT_EQ(value("GIT_CONFIG_VALUE_5"), "");
  EXPECT_EQ(value("GIT_OPTIONAL_LOCKS"), "0");
}

TEST(GitInfo, ThreeOverridesRunNoCommandAndLeaveOriginOut) {
  ScratchDir dir;
  ::testing::internal::CaptureStderr();
  auto info = collect_git_info(dir.path(), {"b", "c", 7, std::nullopt});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->branch, "b");
  EXPECT_EQ(info->commit, "c");
  EXPECT_EQ(info->dirty_files, 7u);
  EXPECT_FALSE(info->origin);
}

TEST(GitInfo, OutsideARepositoryTheFactsAreAbsent) {
  ScratchDir dir;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(collect_git_info(dir.path(), {"given-branch", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("↳ git rev-parse --short=12 HEAD — "));
}

TEST(GitInfo, MissingGitIsAnAbsenceWithItsProgressLine) {
  ScratchDir dir;
  test_support::ScopedEnv path("PATH", "/nonexistent");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(collect_git_info(dir.path(), {}));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("↳ git rev-parse --abbrev-ref HEAD — "));
}

TEST(UrlCredentials, StripsOrMasksTheUserInfoAndQueryCredentialsOfSchemeUrls) {
  struct Case {
    const char* url;
    const char* stripped;
    const char* masked;
  } cases[] = {
      {"https://user:pw@host/x.git", "https://host/x.git", "https://***@host/x.git"},
      {"https://tok@en@host:8443/x", "https://host:8443/x", "https://***@host:8443/x"},
      {"ssh://git@host", "ssh://host", "ssh://***@host"},
      {"https://host/a@b", "https://host/a@b", "https://host/a@b"},
      {"git@host:team/x.git", "git@host:team/x.git", "git@host:team/x.git"},
      {"not a url://u@h", "not a url://u@h", "not a url://u@h"},
      // Credentials in the query, whatever the case or escaping of their names.
      {"https://host/g/p.git?private_token=s3cr3t", "https://host/g/p.git", "https://host/g/p.git?private_token=***"},
      {"https://host/p?ref=main&Access_Token=a&token=b&x#frag", "https://host/p?ref=main&x#frag",
       "https://host/p?ref=main&Access_Token=***&token=***&x#frag"},
      {"https://u:pw@host/p?api%5Fkey=k&password=p&tokens=keep", "https://host/p?tokens=keep",
       "https://***@host/p?api%5Fkey=***&password=***&tokens=keep"},
      {"https://host/p#?token=in-fragment", "https://host/p#?token=in-fragment", "https://host/p#?token=in-fragment"},
      // The authority ends at the query: an "@" there closes no user-info.
      {"https://host?next=a@b", "https://host?next=a@b", "https://host?next=a@b"},
      {"git@host:team/x.git?token=t", "git@host:team/x.git?token=t", "git@host:team/x.git?token=t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strip_url_credentials(c.url), c.stripped);
    EXPECT_EQ(mask_url_credentials(c.url), c.masked);
  }
}

TEST(UrlCredentials, CommandTextMasksOriginAddresses) {
  const char* argv[] = {"/bin/quorvix", "check", "--git.origin", "https://u:pw@host/a.git",
                        "--git.origin=https://host/b.git?private_token=t", "https://x:y@host/input"};
  remember_process_args(6, argv);
  EXPECT_EQ(command_text(),
            "quorvix check --git.origin https://***@host/a.git --git.origin=https://host/b.git?private_token=*** "
            "https://x:y@host/input");
}

}  // namespace
}  // namespace quorvix::cli
