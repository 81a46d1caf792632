/*
 * Builds the environment overrides that Rust tools run with. RUSTC comes from the caller's RUSTC
 * or is plain "rustc", and both wrapper variables are set empty. When the caller names no
 * toolchain, rustup's default from its settings file is pinned.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <toml++/toml.h>

#include "quorvix/plugin_api/process.hpp"
#include "quorvix/plugin_api/read_file.hpp"

namespace quorvix::plugin_api {

namespace {

// An empty variable counts as unset.
std::optional<std::string> nonempty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// rustup keeps the user's default toolchain in its settings file; without rustup there is
// none, and toolchain files in a tree choose nothing either.
std::optional<std::string> rustup_default_toolchain() {
  std::filesystem::path home;
  // RUSTUP_HOME is used as given, and HOME/.rustup serves only when it is absent.
  if (auto rustup_home = nonempty_env("RUSTUP_HOME")) {
    home = *rustup_home;
  } else if (auto user_home = nonempty_env("HOME")) {
    home = std::filesystem::path(*user_home) / ".rustup";
  } else {
    return std::nullopt;
  }
  auto text = read_file_if_regular(home / "settings.toml", kConfigFileLimit);
  if (!text) return std::nullopt;
  try {
    auto name = toml::parse(*text)["default_toolchain"].value<std::string>();
    // A missing, unreadable, oversized or malformed settings file, or an empty name, yields no
    // toolchain.
    if (name && !name->empty()) return name;
  } catch (const toml::parse_error&) {
  }
  return std::nullopt;
}

}  // namespace

EnvironmentOverrides rust_tool_environment() {
  EnvironmentOverrides environment{
      {"RUSTC", nonempty_env("RUSTC").value_or("rustc")},
      {"RUSTC_WRAPPER", ""},
      {"RUSTC_WORKSPACE_WRAPPER", ""},
  };
  // A RUSTUP_TOOLCHAIN the caller set is left unoverridden and reaches the child with the
  // inherited environment.
  if (!nonempty_env("RUSTUP_TOOLCHAIN")) {
    if (auto toolchain = rustup_default_toolchain()) environment.emplace_back("RUSTUP_TOOLCHAIN", *toolchain);
  }
  return environment;
}

}  // namespace quorvix::plugin_api
