/*
 * Checks the report command from its options to the files it writes. Refused option combinations
 * must fail before any input is read. Artifacts are chosen from options, then configuration, then
 * a default, and output paths come from templates whose inserted values can never add directories.
 * The rest drives write_artifact and replace_file in a temporary directory: the text is written
 * whole or not at all, in place for pipes and descriptors, through links, keeping permission bits,
 * and without a leftover temporary file when a signal or a refusal stops the write.
 */
#include "quorvix/cli/report.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "quorvix/cli/commands.hpp"
#include "quorvix/plugin_api/unique_fd.hpp"
#include "report/output_judge.hpp"
#include "report/replace_file.hpp"
#include "report_fixture.hpp"

namespace quorvix::cli {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::error_text;

// The exact messages run_report and check_report_options must raise; the tests compare them as
// whole strings.
constexpr const char* kIndexError = "--index is not supported; use --top N instead (--top 1 = the single worst module)";
constexpr const char* kRankingError = "--preset/--severity/--top apply only with --output.prompt or --output.scorecard.";

// The input path does not exist, so getting the option error shows that the options are checked
// before any input is touched.
TEST(ReportOptions, RefusedCombinationsComeBeforeAnyInputIsRead) {
  Report report;
  report.analyze.input = "/no/such/input/anywhere";
  report.index = 0;
  report.output_scorecard = true;
  EXPECT_EQ(error_text([&] { run_report(report); }), kIndexError);

  // Resetting to a default Report keeps the first case's fields out of the second.
  report = Report{};
  report.analyze.input = "/no/such/input/anywhere";
  report.top = 3;
  report.output_json = true;
  EXPECT_EQ(error_text([&] { run_report(report); }), kRankingError);
}

// A ranking option needs a prompt or scorecard output, whether chosen by flag or by path. --index
// is refused even when --top and a prompt are given, and the severity word "x" passes here because
// this check does not parse it.
TEST(ReportOptions, RankingOptionsNeedAPromptOrAScorecard) {
  struct Case {
    void (*set)(Report&);
    const char* error;
  };
  const Case cases[] = {
      {[](Report& r) { r.preset = "ADP"; }, kRankingError},
      {[](Report& r) { r.severity = {"info"}; }, kRankingError},
      {[](Report& r) { r.top = 3; }, kRankingError},
      {[](Report& r) { r.index = 7; r.top = 1; r.output_prompt = true; }, kIndexError},
      {[](Report& r) { r.top = 3; r.output_scorecard = true; }, "no error"},
      {[](Report& r) { r.preset = "ADP"; r.output_prompt_path = "-"; }, "no error"},
      {[](Report& r) { r.severity = {"x"}; r.output_scorecard_path = "-"; }, "no error"},
      {[](Report& r) { r.output_html = true; }, "no error"},
  };
  for (const auto& c : cases) {
    Report report;
    c.set(report);
    EXPECT_EQ(error_text([&] { check_report_options(report); }), c.error);
  }
}

// Letters J, H, P and S stand for json, html, prompt and scorecard. With nothing chosen, both JSON
// and HTML are written, even when the configuration turns both off. An option overrides a
// configuration that turns json off and adds to what the configuration enables, while a json path
// in the configuration selects it.
TEST(ArtifactSelection, OptionsThenConfigurationThenBothPages) {
  // Builds the letter string for one option setter and one configuration; a null setter leaves the
  // Report at its defaults.
  auto pick = [](void (*set)(Report&), OutputConfig output) {
    Report report;
    if (set) set(report);
    ArtifactSelection s = select_artifacts(report, output);
    return std::string(s.json ? "J" : "") + (s.html ? "H" : "") + (s.prompt ? "P" : "") + (s.scorecard ? "S" : "");
  };
  EXPECT_EQ(pick(nullptr, {}), "JH");
  EXPECT_EQ(pick([](Report& r) { r.output_scorecard = true; }, {}), "S");
  EXPECT_EQ(pick([](Report& r) { r.output_prompt_path = "p.md"; }, {}), "P");
  EXPECT_EQ(pick([](Report& r) { r.output_json_path = "-"; }, {}), "J");
  EXPECT_EQ(pick([](Report& r) { r.output_html = true; r.output_scorecard = true; }, {}), "HS");
  EXPECT_EQ(pick(nullptr, {.json = {"a.json", false}, .html = {std::nullopt, true}}), "H");
  EXPECT_EQ(pick([](Report& r) { r.output_json = true; }, {.json = {"a.json", false}, .html = {std::nullopt, true}}),
            "JH");
  EXPECT_EQ(pick(nullptr, {.json = {"a.json", std::nullopt}, .html = {}}), "J");
  EXPECT_EQ(pick(nullptr, {.json = {std::nullopt, false}, .html = {std::nullopt, false}}), "JH");
  EXPECT_EQ(pick([](Report& r) { r.output_scorecard = true; }, {.json = {"a.json", std::nullopt}, .html = {}}), "JS");
}

// Pins TZ to UTC for each test and restores the caller's value afterwards, so {ts} expands the
// same on every machine.
class OutputTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Remembers whether TZ was unset rather than empty, so TearDown can unset it again.
    saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC", 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }
  // 2026-06-01T19:10:19Z
  graph::UtcTime time_{1780341019, 0};
  std::optional<std::string> saved_;
};

// {ts} expands as date-time in the local zone, and {git-hash-N} takes the first N characters: 0
// gives nothing, "+4" is read as 4, and 99 gives the whole hash. Expansion goes left to right and
// stops at the first malformed count. That count may be missing, non-numeric or one past the
// largest 64-bit unsigned value, and every later placeholder stays literal. {preset} is left for
// fill_preset_placeholder.
TEST_F(OutputTemplate, PlaceholdersExpandInOrder) {
  std::optional<std::string> commit = "a1b2c3d4e5f6";
  struct Case {
    const char* path;
    const char* expanded;
  };
  const Case cases[] = {
      {".quorvix/{ts}-{git-hash-3}.json", ".quorvix/20260601-191019-a1b.json"},
      {"{project-dir}/{git-hash}-{git-hash-0}-{git-hash-+4}-{git-hash-99}", "my-project/a1b2c3d4e5f6--a1b2-a1b2c3d4e5f6"},
      {"{git-hash-2}-{git-hash-x}-{git-hash-3}", "a1-{git-hash-x}-{git-hash-3}"},
      {"{git-hash-}{git-hash-1}", "{git-hash-}{git-hash-1}"},
      {"{git-hash-+}{git-hash-1}", "{git-hash-+}{git-hash-1}"},
      {"{git-hash-18446744073709551616}{git-hash-1}", "{git-hash-18446744073709551616}{git-hash-1}"},
      {"{git-hash-18446744073709551615}", "a1b2c3d4e5f6"},
      {"{git-hash-2", "{git-hash-2"},
      {"{preset}-{ts}", "{preset}-20260601-191019"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expand_output_template(c.path, "/home/u/My Project", commit, time_), c.expanded) << c.path;
  }
}

// In Tokyo the same instant falls on the next day. Without a commit, {git-hash-3} gives three
// zeros and {git-hash} gives twelve.
TEST_F(OutputTemplate, LocalTimeZoneAndMissingGitFacts) {
  setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(expand_output_template("{ts}/{git-hash-3}/{git-hash}", "/w", std::nullopt, time_),
            "20260602-041019/000/000000000000");
}

// The slug is lowercased and each other character, including each non-ASCII one, becomes one '-'.
// A trailing slash is ignored, while an empty target, the root, a last component of ".." or a
// component that is not valid UTF-8 falls back to "snapshot".
TEST_F(OutputTemplate, ProjectDirIsTheSlugOfTheTargetsLastComponent) {
  struct Case {
    const char* target;
    const char* slug;
  };
  const Case cases[] = {
      {"/home/u/My Project", "my-project"}, {"/", "snapshot"},          {"", "snapshot"},
      {"/srv/app/", "app"},                 {"/srv/Ünï_1.x", "-n--1-x"}, {"/srv/a/..", "snapshot"},
      {"/srv/bad\xff", "snapshot"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expand_output_template("{project-dir}", c.target, std::nullopt, time_), c.slug) << c.target;
  }
  // Repeated spaces are not merged: each one becomes its own '-'.
  EXPECT_EQ(slugify("A-b  C!"), "a-b--c-");
}

// Inserted values have slashes and braces replaced by '-', and a value made only of dots becomes
// "-". The commit therefore cannot climb out of "out/", and a hash that spells a placeholder is
// not expanded again.
TEST_F(OutputTemplate, SnapshotValuesNeverAddDirectoriesToThePath) {
  std::optional<std::string> commit = "../../etc/x/é";
  EXPECT_EQ(expand_output_template("out/{git-hash}.json", "/w", commit, time_), "out/..-..-etc-x--.json");
  EXPECT_EQ(expand_output_template("out/{git-hash-2}.json", "/w", commit, time_), "out/-.json");
  EXPECT_EQ(expand_output_template("out/{git-hash-3}.json", "/w", commit, time_), "out/..-.json");
  // A hash that spells a placeholder is inserted inert.
  EXPECT_EQ(expand_output_template("{git-hash-12}{git-hash-2}", "/w", std::string("{git-hash-5}"), time_),
            "-git-hash-5--g");
  // Every {preset} occurrence is filled, each with the same path-safe text.
  EXPECT_EQ(fill_preset_placeholder("a/{preset}-{preset}.md", "../x"), "a/..-x-..-x.md");
  EXPECT_EQ(fill_preset_placeholder("{preset}.md", ".."), "-.md");
  EXPECT_EQ(path_safe("CPX"), "CPX");
  EXPECT_EQ(path_safe("a b/c"), "a-b-c");
}

// Only a lowercase ".html" ending turns into "-diff.html"; any other path gets "-diff" appended,
// while "-" and "stdout" are returned unchanged.
TEST(DiffPagePath, HtmlEndingBecomesDiffHtml) {
  EXPECT_EQ(diff_page_path("out/page.html"), "out/page-diff.html");
  EXPECT_EQ(diff_page_path("out/page"), "out/page-diff");
  EXPECT_EQ(diff_page_path("out/page.HTML"), "out/page.HTML-diff");
  EXPECT_EQ(diff_page_path("-"), "-");
  EXPECT_EQ(diff_page_path("stdout"), "stdout");
}

// Each test gets its own fresh directory under /tmp, removed with everything in it afterwards.
class WriteArtifact : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvix-report-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }
  // A destination the caller chose.
  ArtifactDestination chosen(const std::string& relative) const { return {path(relative), std::nullopt}; }
  // Sorted names of one directory, so a leftover temporary file would show up as an extra entry.
  std::vector<std::string> entries(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / relative)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

// The shorter second text leaves no tail of the first, and only the report remains in the
// directory.
TEST_F(WriteArtifact, CreatesMissingDirectoriesAndReplacesTheFileWhole) {
  write_artifact(chosen("a/b/report.json"), "first version, longer\n", "json");
  EXPECT_EQ(read_text(path("a/b/report.json")), "first version, longer\n");
  write_artifact(chosen("a/b/report.json"), "second\n", "json");
  EXPECT_EQ(read_text(path("a/b/report.json")), "second\n");
  EXPECT_EQ(entries("a/b"), std::vector<std::string>{"report.json"});
}

// A directory at the destination fails with the system's text and number, and nothing is created.
// A file standing where a directory is needed is also refused, and that file keeps its contents.
TEST_F(WriteArtifact, ADirectoryInTheWayIsAnErrorAndLeavesNothingBehind) {
  fs::create_directories(path("taken/inner"));
  EXPECT_EQ(error_text([&] { write_artifact(chosen("taken"), "text", "json"); }),
            "writing json to " + path("taken") + ": Is a directory (os error 21)");
  EXPECT_EQ(entries(), std::vector<std::string>{"taken"});

  std::ofstream(path("file")) << "keep";
  EXPECT_EQ(error_text([&] { write_artifact(chosen("file/x.html"), "text", "html"); }),
            "creating directory " + path("file") + ": Not a directory (os error 20)");
  EXPECT_EQ(read_text(path("file")), "keep");
}

// The reader is opened non-blocking first, so the writer's open of the FIFO does not wait for a
// reader.
TEST_F(WriteArtifact, APipeOrDeviceIsWrittenInPlaceNotReplaced) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  write_artifact(chosen("pipe"), "through the pipe\n", "json");
  char buffer[64] = {};
  ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "through the pipe\n");
  // The path is still a FIFO afterwards, so the pipe was written, not replaced by a file.
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

// The caller's link is written through: the file at its end is replaced, the links stay.
TEST_F(WriteArtifact, ALinkTheCallerNamesIsWrittenThroughAndKept) {
  // chain.json points to out.json, which points to target.json; dangling.json points into a
  // directory that does not exist yet.
  std::ofstream(path("target.json")) << "old";
  fs::create_symlink("target.json", path("out.json"));
  fs::create_symlink("out.json", path("chain.json"));
  fs::create_symlink("new/made.json", path("dangling.json"));
  write_artifact(chosen("chain.json"), "through two links\n", "json");
  write_artifact(chosen("dangling.json"), "made\n", "json");
  EXPECT_EQ(read_text(path("target.json")), "through two links\n");
  EXPECT_EQ(read_text(path("new/made.json")), "made\n");
  // Every link is still a link after the writes.
  for (const char* link : {"out.json", "chain.json", "dangling.json"}) EXPECT_TRUE(fs::is_symlink(path(link))) << link;
  EXPECT_EQ(entries(), (std::vector<std::string>{"chain.json", "dangling.json", "new", "out.json", "target.json"}));
}

// However the path names a descriptor of the process, the text goes to it from where it stands,
// after what it already holds; nothing is replaced.
TEST_F(WriteArtifact, ADescriptorOfTheProcessIsWrittenInPlace) {
  // judge_output_path maps /dev/stdout and /dev/stderr to descriptors 1 and 2, and an ordinary
  // path to none.
  EXPECT_EQ(judge_output_path({"/dev/stdout", std::nullopt}, "json").descriptor, 1);
  EXPECT_EQ(judge_output_path({"/dev/stderr", std::nullopt}, "json").descriptor, 2);
  EXPECT_EQ(judge_output_path({path("missing"), std::nullopt}, "json").descriptor, std::nullopt);

  plugin_api::UniqueFd file(::open(path("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_GE(file.get(), 0);
  // Writing "before" first moves the descriptor's offset, so each later text must land after it
  // rather than at the start of the file.
  ASSERT_EQ(::write(file.get(), "before\n", 7), 7);
  const std::string descriptor = std::to_string(file.get());
  // A link in the temporary directory that names the descriptor through /proc/self/fd.
  fs::create_symlink("/proc/self/fd/" + descriptor, path("to-descriptor"));
  for (const std::string& named : {"/proc/self/fd/" + descriptor, "/dev/fd/" + descriptor, path("to-descriptor")}) {
    write_artifact({named, std::nullopt}, named + "\n", "json");
  }
  // All three ways of naming the descriptor append in turn to the same open file.
  EXPECT_EQ(read_text(path("stdout.txt")),
            "before\n/proc/self/fd/" + descriptor + "\n/dev/fd/" + descriptor + "\n" + path("to-descriptor") + "\n");
  EXPECT_TRUE(fs::is_symlink(path("to-descriptor")));
  EXPECT_EQ(entries(), (std::vector<std::string>{"stdout.txt", "to-descriptor"}));
}

TEST_F(WriteArtifact, ATextMadeInPiecesIsWrittenWholeOrNotAtAll) {
  // replace_file works relative to this directory descriptor; O_PATH is enough because the
  // descriptor is only used to name files.
  int directory = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  // Both ways of making the temporary file must behave alike.
  for (TemporaryFile temporary : {TemporaryFile::unnamed_where_possible, TemporaryFile::named}) {
    std::ofstream(path("report.json")) << "old report";
    const auto failing = [](const std::function<void(std::string_view)>& write) {
      write("first piece, ");
      throw plugin_api::Error("the second piece could not be made");
    };
    // The writer throws after its first piece; the error passes through, the old report is kept,
    // and no temporary file is left.
    EXPECT_EQ(error_text([&] { replace_file(directory, "report.json", failing, temporary); }),
              "the second piece could not be made");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.json"});
    EXPECT_EQ(read_text(path("report.json")), "old report");

    const auto pieces = [](const std::function<void(std::string_view)>& write) {
      // An empty piece adds nothing and the pieces join in order.
      for (std::string_view piece : {"one, ", "", "two\n"}) write(piece);
    };
    replace_file(directory, "report.json", pieces, temporary);
    EXPECT_EQ(read_text(path("report.json")), "one, two\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.json"});
  }
  ::close(directory);
}

// Keeps the low twelve mode bits, so the setuid, setgid and sticky bits are compared too; a failed
// stat is reported without stopping the test.
mode_t permission_bits(const std::string& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

// As the shell's `>` keeps them: a private report stays private, also through the caller's link.
TEST_F(WriteArtifact, AReplacedFileKeepsItsPermissionBits) {
  int directory = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  for (TemporaryFile temporary : {TemporaryFile::unnamed_where_possible, TemporaryFile::named}) {
    for (mode_t mode : {0600, 0640, 0751}) {
      std::ofstream(path("report.json")) << "old report";
      ASSERT_EQ(::chmod(path("report.json").c_str(), mode), 0);
      // whole_text gives a writer that hands over the whole text as one piece.
      replace_file(directory, "report.json", whole_text("new\n"), temporary);
      EXPECT_EQ(permission_bits(path("report.json")), mode) << std::oct << mode;
      EXPECT_EQ(read_text(path("report.json")), "new\n");
    }
  }
  ::close(directory);

  // Writing through link.json must keep the 0600 bits of the file the link reaches.
  ASSERT_EQ(::chmod(path("report.json").c_str(), 0600), 0);
  fs::create_symlink("report.json", path("link.json"));
  write_artifact(chosen("link.json"), "through the link\n", "json");
  EXPECT_EQ(permission_bits(path("report.json")), 0600u);

  // umask can only be read by setting it, so it is set and then restored; a new file must get 0666
  // without the masked bits.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  write_artifact(chosen("new.json"), "new\n", "json");
  EXPECT_EQ(permission_bits(path("new.json")), 0666 & ~mask);
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.json", "new.json", "report.json"}));
}

// As the shell's `>` refuses it, a file the user may not write is left as it is, and nothing is
// made beside it. Root may write any file, so the write is tried as an ordinary user then.
TEST_F(WriteArtifact, AFileTheUserMayNotWriteIsRefused) {
  std::ofstream(path("read-only.json")) << "keep";
  ASSERT_EQ(::chmod(path("read-only.json").c_str(), 0444), 0);
  // The directory is made writable for everyone, so the refusal comes from the file's own bits,
  // and the test also shows that no temporary file was made beside it.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  // Dropping privileges happens in a child, so the test process keeps its own user.
  pid_t child = ::fork();
  if (child == 0) {
    // A root child drops its groups, group and user, in that order, while a non-root child already
    // runs as an ordinary user.
    const bool dropped = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 &&
                                              ::setuid(65534) == 0);
    // Exit code 2 means the child could not drop privileges; 0 means the expected refusal; 1 means
    // some other error, printed to stderr.
    if (!dropped) ::_exit(2);
    const std::string error = error_text([&] { write_artifact(chosen("read-only.json"), "text", "json"); });
    if (error == "writing json to " + path("read-only.json") + ": Permission denied (os error 13)") ::_exit(0);
    std::fprintf(stderr, "%s\n", error.c_str());
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_text(path("read-only.json")), "keep");
  EXPECT_EQ(permission_bits(path("read-only.json")), 0444u);
  EXPECT_EQ(entries(), std::vector<std::string>{"read-only.json"});
}

// The file-size limit stops the write to the temporary file at a known point with SIGXFSZ,
// whose handler sends the signal under test.
int interrupting_signal = 0;
// Raises the signal under test from within the SIGXFSZ handler, so it arrives in the middle of the
// write.
void send_interrupting_signal(int) { ::raise(interrupting_signal); }

// How a child that writes a large artifact ends when `signal` arrives in the middle of the write.
int wait_status_of_interrupted_write(const std::function<void(const std::string&)>& write, int signal, bool ignored) {
  pid_t child = ::fork();
  if (child == 0) {
    // Ignoring the signal before the handlers are set mimics a program started with it ignored.
    if (ignored) std::signal(signal, SIG_IGN);
    interrupting_signal = signal;
    std::signal(SIGXFSZ, send_interrupting_signal);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered, so the 1 MiB write below is stopped after 4096 bytes.
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Exit 3 means the write threw, and exit 0 means it finished.
    try {
      write(std::string(1 << 20, 'x'));
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// SIGINT and SIGTERM must end the child by that very signal, with the temporary file removed and
// the old report left intact.
TEST_F(WriteArtifact, SignalDuringTheWriteRemovesTheTemporaryFileAndEndsWithTheSignal) {
  int directory = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  for (TemporaryFile temporary : {TemporaryFile::unnamed_where_possible, TemporaryFile::named}) {
    auto write = [&](const std::string& text) { replace_file(directory, "report.json", whole_text(text), temporary); };
    for (int signal : {SIGINT, SIGTERM}) {
      std::ofstream(path("report.json")) << "old report";
      int status = wait_status_of_interrupted_write(write, signal, false);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
      EXPECT_EQ(entries(), std::vector<std::string>{"report.json"}) << strsignal(signal);
      EXPECT_EQ(read_text(path("report.json")), "old report");
    }
    // Started with the signal ignored, the program keeps ignoring it; the limit then fails the write.
    int status = wait_status_of_interrupted_write(write, SIGINT, true);
    // Exit 3: the ignored signal did nothing, and the file-size limit made the write throw
    // instead.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(entries(), std::vector<std::string>{"report.json"});
  }
  ::close(directory);
}

// SIGKILL cannot be caught, so no cleanup runs; still only report.json remains, so the unfinished
// text must never appear under a name in the directory.
TEST_F(WriteArtifact, AKilledWriteLeavesNoFileBehind) {
  std::ofstream(path("report.json")) << "old report";
  auto write = [&](const std::string& text) { write_artifact(chosen("report.json"), text, "json"); };
  int status = wait_status_of_interrupted_write(write, SIGKILL, false);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(entries(), std::vector<std::string>{"report.json"});
  EXPECT_EQ(read_text(path("report.json")), "old report");
}

}  // namespace
}  // namespace quorvix::cli
