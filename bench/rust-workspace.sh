#!/usr/bin/env bash
# What the Rust path costs above its floor, on one core. Installs the Debian packages listed in
# rust-crate-packages.txt (nothing else installs them) and makes a workspace of copies of 34 of
# their crates, resolved offline against Debian's sources. Then, round after round, interleaved so
# that a drift in the machine's load touches every figure alike, runs on CPU 0 alone `quorvix
# report` of each given build and the floor: a bare parse of exactly the files the first build's
# snapshot shows it analysed, plus the `cargo metadata` the run asks for. Prints, per build, the
# medians of its CPU time (user + system, children included), the floor's and their ratio taken
# round by round, and whether its snapshot is byte for byte the first build's (time stamp and
# timings left out). Nothing is written outside a temporary directory and that workspace (and
# apt's install).
#
#   bench/rust-workspace.sh [--no-install] [--rounds R] BUILD_DIR...
#
# BUILD_DIR: a build configured with -DQUORVIX_BENCHMARKS=ON, holding cli/quorvix and
# bench/quorvix_bare_parse; the first build's bare parse is the floor.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
install=1 rounds=5
while [ $# -gt 0 ]; do
  case "$1" in
    --no-install) install=0; shift ;;
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--no-install] [--rounds R] BUILD_DIR..." >&2; exit 2; }
builds=()
for build in "$@"; do builds+=("$(realpath "$build")"); done
bare_parse=${builds[0]}/bench/quorvix_bare_parse

if [ "$install" = 1 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    $(cat "$here/rust-crate-packages.txt") >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/debian-crates.sh"

# Crates of every size and style, from tokio's 400 files to crossbeam's facade; the newest
# packaged version of each. The workspace is kept in bench/corpora/ (ignored by git) for later runs.
crates=(tokio clap serde_json regex syn rayon hyper chrono nom itertools rand os_pipe indexmap futures toml
        walkdir ignore bstr serde image reqwest tracing tracing-subscriber anyhow thiserror env_logger log
        crossbeam parking_lot dashmap smallvec bytes url uuid)
export CARGO_HOME=$cargo_home
workspace=$here/corpora/rust-workspace
if [ ! -f "$workspace/Cargo.lock" ]; then
  mkdir -p "$here/corpora"
  making=$(mktemp -d "$here/corpora/rust-workspace.XXXXXX")
  mkdir "$making/crates"
  for crate in "${crates[@]}"; do
    newest=$(cd "$registry" && ls -d "$crate"-[0-9]* | sort -V | tail -n 1)
    copy_crate "$newest" "$making/crates/$newest"
  done
  printf '[workspace]\nmembers = ["crates/*"]\nresolver = "2"\n' > "$making/Cargo.toml"
  cargo generate-lockfile --offline --manifest-path "$making/Cargo.toml" -q 2>/dev/null
  rm -rf "$workspace"
  mv "$making" "$workspace"
fi

# seconds of CPU (user + system, children included) of a command run on CPU 0 alone
cpu_seconds() {
  /usr/bin/time -f '%U %S' -o "$work/time" taskset -c 0 "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  awk '{ print $1 + $2 }' "$work/time"
}

# every build writes to one path, since the snapshot holds the command; KEPT receives it
report() {  # QUORVIX KEPT
  (cd "$workspace" && cpu_seconds "$1" report --plugin rust --output.json.path "$work/snapshot.json" \
     --git.branch b --git.commit c --git.dirty-files 0)
  mv "$work/snapshot.json" "$2"
}

floor() {
  awk -v a="$(cpu_seconds "$bare_parse" rust --files "$work/files")" \
      -v b="$(cd "$workspace" && cpu_seconds cargo metadata --format-version 1 --offline)" 'BEGIN { print a + b }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# the files the first build analysed, as the bare parse reads them
report "${builds[0]}/cli/quorvix" "$work/first.json" >/dev/null
python3 - "$work/first.json" "$workspace" > "$work/files" <<'PY'
import json, os, sys
graph = json.load(open(sys.argv[1]))["graphs"]["files"]
for node in graph["nodes"]:
    if node["kind"] == "file":
        print(os.path.join(sys.argv[2], node["id"].removeprefix("{target}/")))
PY
echo "workspace: ${#crates[@]} crates, $("$bare_parse" rust --files "$work/files")" >&2

for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds, load $(cut -d' ' -f1 /proc/loadavg)" >&2
  for number in "${!builds[@]}"; do
    quorvix_cpu=$(report "${builds[$number]}/cli/quorvix" "$work/snapshot-$number.json")
    floor_cpu=$(floor)
    echo "$quorvix_cpu" >> "$work/quorvix-$number"
    echo "$floor_cpu" >> "$work/floor-$number"
    awk -v a="$quorvix_cpu" -v b="$floor_cpu" 'BEGIN { print a / b }' >> "$work/ratio-$number"
  done
done

without_moment() { sed -E 's/"(generated_at|ms)": *("[^"]*"|[0-9]+)//g' "$1"; }
echo "| build | quorvix CPU | floor CPU | ratio | snapshot |"
echo "|---|---:|---:|---:|---|"
for number in "${!builds[@]}"; do
  same=same
  cmp -s <(without_moment "$work/first.json") <(without_moment "$work/snapshot-$number.json") || same=DIFFERENT
  printf '| %s | %.2f s | %.2f s | %.2f× | %s |\n' "${builds[$number]}" "$(median < "$work/quorvix-$number")" \
    "$(median < "$work/floor-$number")" "$(median < "$work/ratio-$number")" "$same"
done
echo
echo "Medians of $rounds interleaved rounds on CPU 0, load $(cut -d' ' -f1 /proc/loadavg) at the end."
