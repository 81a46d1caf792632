#include "quorvix/plugin_api/rust_tools.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_api {

namespace {

std::optional<std::string> nonempty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> tool_home(const char* variable, const char* in_user_home) {
  if (auto named = nonempty_env(variable)) return std::filesystem::path(*named);
  if (auto user_home = nonempty_env("HOME")) return std::filesystem::path(*user_home) / in_user_home;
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
  std::string details(text::trim_unicode_space(text::to_valid_utf8(outcome.err)));
  return details.empty() ? wait_status_text(outcome.wait_status) : details;
}

std::string sysroot_outside_tree() {
  CommandOutcome outcome = run_command(rustc_request("rustc --print sysroot", {"--print", "sysroot"}));
  std::string sysroot(text::trim_unicode_space(text::to_valid_utf8(outcome.out)));
  if (outcome.succeeded() && sysroot.starts_with('/')) return sysroot;
  std::string failure = outcome.succeeded() ? fmt::format("printed no absolute path: \"{}\"", sysroot)
                                            : sysroot_failure(outcome);
  throw Error(fmt::format(
      "cargo is not run, because no Rust toolchain can be chosen outside the analysed tree, where a toolchain "
      "file could choose its own: `rustc --print sysroot` {}. Name a toolchain with RUSTUP_TOOLCHAIN or set "
      "rustup's default (`rustup default stable`)",
      failure));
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

CommandRequest rustc_request(std::string label, const std::vector<std::string>& args) {
  CommandRequest request;
  request.label = std::move(label);
  request.argv = {"rustc"};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.working_dir = "/";
  request.environment = rust_tool_environment();
  return request;
}

EnvironmentOverrides cargo_environment() {
  EnvironmentOverrides environment = rust_tool_environment();
  bool named = std::any_of(environment.begin(), environment.end(),
                           [](const auto& entry) { return entry.first == "RUSTUP_TOOLCHAIN"; });
  if (!named) environment.emplace_back("RUSTUP_TOOLCHAIN", sysroot_outside_tree());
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
