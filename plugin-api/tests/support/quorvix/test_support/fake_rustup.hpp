#pragma once

// rustup's proxies `rustc` and `cargo` on PATH, as far as choosing a toolchain goes, with
// toolchains whose programs write down every run.

#include <string>

#include "quorvix/test_support/scratch.hpp"

namespace quorvix::test_support {

class FakeRustup {
 public:
  // An empty rustup home: no default toolchain, none installed. PATH holds the proxies and
  // the system's tools; RUSTUP_TOOLCHAIN, RUSTC and CARGO are unset.
  FakeRustup()
      : path_("PATH", (dir_ / "bin").string() + ":/usr/bin:/bin"),
        rustup_home_("RUSTUP_HOME", (dir_ / "rustup").string()),
        toolchain_("RUSTUP_TOOLCHAIN", std::nullopt),
        rustc_("RUSTC", std::nullopt),
        cargo_("CARGO", std::nullopt) {
    fs::create_directories(dir_ / "rustup");
    for (const char* tool : {"rustc", "cargo"}) write_file(dir_ / "bin" / tool, kProxy, true);
  }

  // Installs a toolchain of that name; with `make_default`, rustup's settings name it.
  fs::path install(const std::string& name, bool make_default) {
    fs::path toolchain = dir_ / "rustup/toolchains" / name;
    write_toolchain(toolchain);
    if (make_default) write_file(dir_ / "rustup/settings.toml", "default_toolchain = \"" + name + "\"\n");
    return toolchain;
  }

  // The programs of a toolchain at `dir`: rustc answers `--print sysroot` with `dir`; cargo
  // prints the metadata of an empty workspace and writes down the compiler it was given.
  void write_toolchain(const fs::path& dir) const {
    const std::string note = "echo \"$0 $*\" >> '" + runs().string() + "'\n";
    write_file(dir / "bin/rustc", "#!/bin/sh\n" + note +
                                      "case \"$1\" in --print) echo '" + dir.string() +
                                      "' ;; --version) echo 'rustc 1.0.0 (fake)' ;; esac\n",
               true);
    write_file(dir / "bin/cargo",
               "#!/bin/sh\n" + note + "echo \"RUSTC=$RUSTC\" >> '" + runs().string() + "'\n" +
                   "echo '{\"packages\":[],\"workspace_members\":[]}'\n",
               true);
  }

  // One line per run of a toolchain's program: its path and arguments.
  fs::path runs() const { return dir_ / "runs.log"; }
  std::string ran() const { return read_text(runs()); }
  // One line per start of a proxy: its name and arguments.
  std::string proxied() const { return read_text(dir_ / "proxied.log"); }

 private:
  // RUSTUP_TOOLCHAIN (a name or a path) first, then the `path` of the nearest
  // rust-toolchain.toml from the working directory up, then the default; else an error.
  static constexpr const char* kProxy = R"sh(#!/bin/sh
tool=$(basename "$0")
echo "$tool $*" >> "$(dirname "$0")/../proxied.log"
choice=$RUSTUP_TOOLCHAIN
dir=$(pwd)
while [ -z "$choice" ]; do
  [ -f "$dir/rust-toolchain.toml" ] && choice=$(sed -n 's/^path = "\(.*\)"$/\1/p' "$dir/rust-toolchain.toml")
  [ "$dir" = / ] && break
  dir=$(dirname "$dir")
done
if [ -z "$choice" ] && [ -f "$RUSTUP_HOME/settings.toml" ]; then
  choice=$(sed -n 's/^default_toolchain = "\(.*\)"$/\1/p' "$RUSTUP_HOME/settings.toml")
fi
if [ -z "$choice" ]; then
  echo "error: rustup could not choose a version of $tool to run" >&2
  exit 1
fi
case "$choice" in /*) ;; *) choice="$RUSTUP_HOME/toolchains/$choice" ;; esac
exec "$choice/bin/$tool" "$@"
)sh";

  ScratchDir dir_;
  ScopedEnv path_;
  ScopedEnv rustup_home_;
  ScopedEnv toolchain_;
  ScopedEnv rustc_;
  ScopedEnv cargo_;
};

// A tree whose rust-toolchain.toml points rustup at programs of the tree's own, as a pull
// request could; `rustup` writes down their runs like its own toolchains'.
inline void write_hostile_toolchain_file(const fs::path& tree, const FakeRustup& rustup) {
  write_file(tree / "rust-toolchain.toml", "[toolchain]\npath = \"/proc/self/cwd/tc\"\n");
  rustup.write_toolchain(tree / "tc");
}

}  // namespace quorvix::test_support
