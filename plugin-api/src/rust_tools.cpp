#include "quorvix/plugin_api/rust_tools.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/log.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/relayed_stderr.hpp"
#include "quorvix/plugin_api/text.hpp"
#include "program_path.hpp"

namespace quorvix::plugin_api {

namespace {

std::optional<std::string> nonempty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A relative home is where the tools find it: they run in the file system's root.
std::optional<std::filesystem::path> tool_home(const char* variable, const char* in_user_home) {
  const std::filesystem::path children_directory = "/";
  if (auto named = nonempty_env(variable)) return children_directory / *named;
  if (auto user_home = nonempty_env("HOME")) return children_directory / *user_home / in_user_home;
  return std::nullopt;
}

// rustup keeps the user's default toolchain in its settings file.
std::optional<std::string> rustup_default_toolchain() {
  auto home = rustup_home();
  if (!home) return std::nullopt;
  auto text = read_file_if_regular(*home / "settings.toml", kConfigFileLimit);
  if (!text) return std::nullopt;
  try {
    auto name = toml::parse(*text)["default_toolchain"].value<std::string>();
    if (name && !name->empty()) return name;
  } catch (const toml::parse_error&) {
  }
  return std::nullopt;
}

// What a failed run of `rustc --print sysroot` said, or how it ended.
std::string sysroot_failure(const CommandOutcome& outcome) {
  if (!outcome.started()) return fmt::format("could not be started: {}", *outcome.start_error);
  if (outcome.stop_reason) return *outcome.stop_reason;
  std::string details = relayed_stderr(outcome);
  return details.empty() ? wait_status_text(outcome.wait_status) : details;
}

// Everything the answer of `rustc --print sysroot` can depend on: the variables rustup and
// its proxies read, and what the run gets on top of them.
std::string sysroot_run_key(const EnvironmentOverrides& environment) {
  std::string key;
  for (const char* name : {"PATH", "HOME", "RUSTUP_HOME", "CARGO_HOME"}) {
    const char* value = std::getenv(name);
    key += fmt::format("{}{}{}", name, value == nullptr ? '\x01' : '=', value == nullptr ? "" : value);
    key += '\0';
  }
  for (const auto& [name, value] : environment) key += fmt::format("{}={}", name, value) + '\0';
  return key;
}

// A `rustc --print sysroot` run and the progress lines it wrote.
struct SysrootAnswer {
  CommandOutcome outcome;
  std::vector<std::string> lines;
};

// The run for the present environment, made by the first asker; the lines are held, so each
// asker that reports the run writes them where its own run would have.
const SysrootAnswer& sysroot_answer() {
  // Each answer is kept for the life of the process: the runs are few and small.
  static std::mutex mutex;
  static std::map<std::string, SysrootAnswer> answers;
  CommandRequest request = rustc_request("rustc --print sysroot", {"--print", "sysroot"});
  // Held through the run, so that a second asker waits for the first answer instead of
  // starting rustc again.
  const std::lock_guard lock(mutex);
  auto [entry, first] = answers.try_emplace(sysroot_run_key(request.environment));
  if (first) {
    log::HeldLines held;
    entry->second.outcome = run_command(request);
    entry->second.lines = held.take();
  }
  return entry->second;
}

std::string printed_sysroot(const CommandOutcome& outcome) {
  return std::string(text::trim_unicode_space(text::to_valid_utf8(outcome.out)));
}

std::string sysroot_outside_tree() {
  const CommandOutcome& outcome = rustc_sysroot_run();
  std::string sysroot = printed_sysroot(outcome);
  if (outcome.succeeded() && sysroot.starts_with('/')) return sysroot;
  std::string failure = outcome.succeeded() ? fmt::format("printed no absolute path: \"{}\"", sysroot)
                                            : sysroot_failure(outcome);
  throw Error(fmt::format(
      "cargo is not run, because no Rust toolchain can be chosen outside the analysed tree, where a toolchain "
      "file could choose its own: `rustc --print sysroot` {}. Name a toolchain with RUSTUP_TOOLCHAIN or set "
      "rustup's default (`rustup default stable`)",
      failure));
}

// The program rustup's proxy would start for the chosen toolchain; the proxy itself when the
// sysroot is unknown or holds no rustc.
std::string toolchain_rustc() {
  const CommandOutcome& outcome = sysroot_answer().outcome;
  const std::string sysroot = printed_sysroot(outcome);
  if (!outcome.succeeded() || !sysroot.starts_with('/')) return "rustc";
  const std::string program = sysroot + "/bin/rustc";
  return is_executable_file(program) ? program : "rustc";
}

}  // namespace

std::optional<std::filesystem::path> cargo_home() { return tool_home("CARGO_HOME", ".cargo"); }

std::optional<std::filesystem::path> rustup_home() { return tool_home("RUSTUP_HOME", ".rustup"); }

EnvironmentOverrides rust_tool_environment() {
  EnvironmentOverrides environment{
      {"RUSTC", nonempty_env("RUSTC").value_or("rustc")},
      {"RUSTC_WRAPPER", ""},
      {"RUSTC_WORKSPACE_WRAPPER", ""},
  };
  auto toolchain = nonempty_env("RUSTUP_TOOLCHAIN");
  if (!toolchain) toolchain = rustup_default_toolchain();
  if (toolchain) environment.emplace_back("RUSTUP_TOOLCHAIN", *toolchain);
  return environment;
}

const CommandOutcome& rustc_sysroot_run() {
  const SysrootAnswer& answer = sysroot_answer();
  log::lines(answer.lines);
  return answer.outcome;
}

CommandRequest rustc_request(std::string label, const std::vector<std::string>& args) {
  CommandRequest request;
  request.label = std::move(label);
  request.argv = {"rustc"};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.working_dir = "/";
  request.environment = rust_tool_environment();
  return request;
}

CommandRequest toolchain_rustc_request(std::string label, const std::vector<std::string>& args) {
  CommandRequest request = rustc_request(std::move(label), args);
  request.argv.front() = toolchain_rustc();
  return request;
}

EnvironmentOverrides cargo_environment() {
  EnvironmentOverrides environment = rust_tool_environment();
  // cargo's cache of rustc's answers lives in the workspace's target directory, which the tree
  // holds: cargo would read it and write it back through whatever link the tree put there.
  environment.emplace_back("CARGO_CACHE_RUSTC_INFO", "0");
  bool named = std::any_of(environment.begin(), environment.end(),
                           [](const auto& entry) { return entry.first == "RUSTUP_TOOLCHAIN"; });
  if (!named) environment.emplace_back("RUSTUP_TOOLCHAIN", sysroot_outside_tree());
  // cargo starts rustc twice even for its metadata; the toolchain's own program spares both
  // starts a pass through rustup's proxy.
  if (!nonempty_env("RUSTC")) {
    for (auto& [name, value] : environment) {
      if (name == "RUSTC") value = toolchain_rustc();
    }
  }
  return environment;
}

CommandRequest cargo_request(std::string label, std::string program, const std::vector<std::string>& args) {
  CommandRequest request;
  request.label = std::move(label);
  request.argv = {std::move(program)};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.working_dir = "/";
  request.environment = cargo_environment();
  return request;
}

}  // namespace quorvix::plugin_api
