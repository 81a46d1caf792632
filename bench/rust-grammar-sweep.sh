#!/usr/bin/env bash
# How much real Rust the Rust plugin refuses. Installs the Debian packages listed in
# rust-crate-packages.txt (nothing else installs them), then, on copies of every crate in
# Debian's registry: runs quorvix on each crate that resolves offline, one by one, and reads
# each .rs file of the registry alone as the plugin reads a module file. Prints every file
# that was refused and a line per crate, with the reason and the compiler's verdict, then the
# counts. Nothing is written outside a temporary directory (and apt's install).
#
#   bench/rust-grammar-sweep.sh BUILD_DIR [--no-install] [CRATE...]   (default: every crate)
#
# BUILD_DIR: a build configured with -DQUORVIX_BENCHMARKS=ON, holding cli/quorvix and
# bench/quorvix_rust_file_sweep. The compiler's verdict on a file alone is rustc's parser's
# (`-Zunpretty=normal`, which reads no module files; RUSTC_BOOTSTRAP lets a stable rustc take
# it), with the edition of the file's crate; on a crate it is `cargo check --offline`.
# "recovered" files parsed with syntax errors let through inside one item.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
shift
quorvix=$build/cli/quorvix
file_sweep=$build/bench/quorvix_rust_file_sweep
if [ "${1:-}" = --no-install ]; then
  shift
else
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    $(cat "$here/rust-crate-packages.txt") >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/debian-crates.sh"

edition_of() {
  local edition
  edition=$(sed -n 's/^edition *= *"\([0-9]*\)".*/\1/p' "$1" | head -n 1)
  echo "${edition:-2015}"
}

compiler_parses() {  # FILE EDITION
  RUSTC_BOOTSTRAP=1 rustc -Zunpretty=normal --edition "$2" "$1" >/dev/null 2>&1
}

echo "== files refused, unreadable or recovered"
find "$registry/" -name '*.rs' -type f | sort > "$work/files"
"$file_sweep" < "$work/files" > "$work/file-results"
file_counts=$(tail -n 1 "$work/file-results")
refused_compiles=0 recovered_compiles=0
while IFS=$'\t' read -r outcome file reason; do
  [ "$outcome" = refused ] || [ "$outcome" = recovered ] || [ "$outcome" = unreadable ] || continue
  crate=${file#"$registry/"}
  crate=${crate%%/*}
  verdict="rustc refuses it"
  if compiler_parses "$file" "$(edition_of "$registry/$crate/Cargo.toml")"; then
    verdict="rustc parses it"
    [ "$outcome" = refused ] && refused_compiles=$((refused_compiles + 1))
    [ "$outcome" = recovered ] && recovered_compiles=$((recovered_compiles + 1))
  fi
  printf '%s\t%s\t%s\t%s\n' "$outcome" "${file#"$registry/"}" "$reason" "$verdict"
done < "$work/file-results"

crates=("$@")
if [ ${#crates[@]} -eq 0 ]; then
  mapfile -t crates < <(ls "$registry")
fi
resolved=0 analysed=0 failed=0 failed_compiles=0
mkdir -p "$work/crates"
echo "== crates, one by one"
for crate in "${crates[@]}"; do
  copy="$work/crates/$crate"
  copy_crate "$crate" "$copy"
  if ! (cd "$copy" && CARGO_HOME="$cargo_home" cargo metadata --offline --format-version 1 >/dev/null 2>&1); then
    printf '%s\tdoes not resolve offline\n' "$crate"
    rm -rf "$copy"
    continue
  fi
  resolved=$((resolved + 1))
  if (cd "$copy" && CARGO_HOME="$cargo_home" timeout 300 "$quorvix" report --plugin rust \
        --output.json.path "$work/snapshot.json" --git.branch b --git.commit c --git.dirty-files 0 \
        >/dev/null 2>"$work/stderr"); then
    analysed=$((analysed + 1))
    printf '%s\tanalysed\n' "$crate"
  else
    failed=$((failed + 1))
    verdict="the compiler refuses it too"
    if (cd "$copy" && CARGO_HOME="$cargo_home" timeout 600 cargo check --offline -q >/dev/null 2>&1); then
      verdict="cargo check accepts it"
      failed_compiles=$((failed_compiles + 1))
    fi
    printf '%s\tfailed\t%s\t%s\n' "$crate" "$(tail -n 1 "$work/stderr" | cut -c1-200)" "$verdict"
  fi
  rm -rf "$copy"
done

read -r _ files _ refused _ unreadable _ recovered _ mended <<< "$file_counts"
echo "== counts"
echo "crates: ${#crates[@]} tried, $resolved resolve offline, $analysed analysed, $failed failed ($failed_compiles of them pass cargo check)"
echo "files: $files read alone, $refused refused ($refused_compiles of them parsed by rustc), $unreadable unreadable, $recovered recovered ($recovered_compiles of them parsed by rustc), $mended mended"
