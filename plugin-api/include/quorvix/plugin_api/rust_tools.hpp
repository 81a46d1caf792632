#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quorvix/plugin_api/process.hpp"

namespace quorvix::plugin_api {

// The directories cargo and rustup take their own configuration from, as they find them:
// `CARGO_HOME` and `RUSTUP_HOME` unless empty, else `.cargo` and `.rustup` in HOME; nothing when
// neither is known. A relative path is taken from the file system's root, where cargo and rustc
// run and so resolve it.
std::optional<std::filesystem::path> cargo_home();
std::optional<std::filesystem::path> rustup_home();

// What every `cargo` and `rustc` run gets. A tree's `.cargo/config.toml` can name the compiler
// and the wrappers cargo starts (`build.rustc`, `build.rustc-wrapper`,
// `build.rustc-workspace-wrapper`); the environment outranks that configuration, so the
// wrappers are switched off and the compiler is the caller's `RUSTC`, else `rustc` from PATH.
// A tree's `rust-toolchain.toml` can point rustup's proxies at programs of its own (`path`);
// `RUSTUP_TOOLCHAIN` outranks it, so it names the caller's choice, else rustup's default, when
// either is known.
EnvironmentOverrides rust_tool_environment();

// `rustc ARGS...` run where no tree's toolchain file can reach it: in the file system's root,
// the only directory above every tree but the root itself.
CommandRequest rustc_request(std::string label, const std::vector<std::string>& args);

// The outcome of that `rustc --print sysroot`, run once per process for each environment it
// could answer differently in, however many places ask: roots, cargo and the version all want
// the same toolchain. Writes the run's progress line on every call, in the caller's place, as
// its own run would.
const CommandOutcome& rustc_sysroot_run();

// As `rustc_request`, but run as the chosen toolchain's own program, the sysroot's `bin/rustc`,
// which is what rustup's proxy would start after a start of its own; the proxy when the sysroot
// names no such program.
CommandRequest toolchain_rustc_request(std::string label, const std::vector<std::string>& args);

// The environment for a `cargo` run, which happens in or for the analysed tree and so within
// reach of its toolchain file: the toolchain is always named. Without a caller's or rustup's
// default name it is the sysroot that `rustc --print sysroot` reports outside the tree (on a
// machine without rustup the variable changes nothing). Fails when no toolchain can be named.
// Unless the caller named one, the compiler cargo starts is that toolchain's own `bin/rustc`.
EnvironmentOverrides cargo_environment();

// `PROGRAM ARGS...` for cargo, with that environment, run in the file system's root. cargo reads
// `.cargo/config.toml` from the directory it runs in and every parent, and a tree's `[env]` table
// reaches the rustc cargo starts even over the environment (`LD_PRELOAD`, with `force`), so cargo
// never runs inside a tree: the manifest is named by an absolute path instead.
CommandRequest cargo_request(std::string label, std::string program, const std::vector<std::string>& args);

}  // namespace quorvix::plugin_api
