# Sourced by the benchmarks that run on the crate sources Debian's librust-*-dev packages
# install under /usr/share/cargo/registry. Expects $work, a temporary directory of the caller.
# Sets registry and cargo_home (crates.io replaced by that directory, so cargo resolves the
# crates offline against Debian's sources alone) and defines copy_crate.
registry=/usr/share/cargo/registry
cargo_home="$work/cargo-home"
mkdir -p "$cargo_home"
cat > "$cargo_home/config.toml" <<CONFIG
[source.crates-io]
replace-with = "debian-registry"

[source.debian-registry]
directory = "$registry"
CONFIG

# Debian rarely packages dev-dependencies, which cargo would still resolve: drop their tables.
drop_dev_dependencies() {
  python3 - "$1" <<'PY'
import re, sys
path = sys.argv[1]
kept, skipping = [], False
for line in open(path, encoding="utf-8").read().split("\n"):
    header = re.match(r"\s*\[+([^\]]*)\]+\s*$", line)
    if header:
        skipping = "dev-dependencies" in header.group(1)
    if not skipping:
        kept.append(line)
open(path, "w", encoding="utf-8").write("\n".join(kept))
PY
}

# copy_crate NAME DEST: a copy of a registry crate to work on (cargo writes Cargo.lock into it).
copy_crate() {
  cp -r "$registry/$1" "$2"
  drop_dev_dependencies "$2/Cargo.toml"
}
