#!/usr/bin/env bash
# Runs the built quorvix on copies of the crate sources that Debian's librust-*-dev packages
# install, each resolved offline against those same sources, and prints one line per crate:
# exit status, file nodes, edges, seconds. Nothing is written outside a temporary directory.
#
#   bench/real-rust-crates.sh QUORVIX [CRATE...]    (default: every crate in the registry)
#
# The crates come from packages such as librust-regex-dev, librust-serde-dev, librust-clap-dev
# and librust-tokio-dev (install them with apt-get first).
set -euo pipefail

quorvix=$(realpath "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/debian-crates.sh"

crates=("$@")
if [ ${#crates[@]} -eq 0 ]; then
  mapfile -t crates < <(ls "$registry")
fi

printf '%-36s %6s %6s %7s %8s\n' crate status files edges seconds
for crate in "${crates[@]}"; do
  copy="$work/crates/$crate"
  mkdir -p "$work/crates"
  copy_crate "$crate" "$copy"
  start=$(date +%s.%N)
  status=0
  (cd "$copy" && CARGO_HOME="$cargo_home" timeout 300 "$quorvix" report --plugin rust \
      --output.json.path "$work/snapshot.json" --git.branch b --git.commit c --git.dirty-files 0 \
      >/dev/null 2>"$work/stderr") || status=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  files=- edges=-
  if [ "$status" -eq 0 ]; then
    read -r files edges < <(python3 -c '
import json, sys
graph = json.load(open(sys.argv[1]))["graphs"]["files"]
print(sum(node["kind"] == "file" for node in graph["nodes"]), len(graph["edges"]))' "$work/snapshot.json")
  else
    tail -n 1 "$work/stderr" | cut -c1-160
  fi
  printf '%-36s %6s %6s %7s %8.2f\n' "$crate" "$status" "$files" "$edges" "$seconds"
done
