#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for SECONDS (default 20),
# starting from its seeds under fuzz/seeds/. Ends non-zero on the first crash, hang, leak or
# sanitizer report; the input that caused it is kept in the printed directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
seconds=${1:-20}
targets=(snapshot_json page_data config_toml ecmascript_pipeline ecmascript_source python_source rust_source cargo_tree)

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Where a target's inputs already stand elsewhere in the checkout, it starts from there too.
seeds_of() {
  case $1 in
    ecmascript_source) echo fuzz/seeds/ecmascript_pipeline ;;
    rust_source) echo fuzz/seeds/rust_source tests/fixtures/rust-test-items/src ;;
    *) echo "fuzz/seeds/$1" ;;
  esac
}

work=$(mktemp -d)
echo "fuzzing work directory: $work"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  # New inputs go to the first corpus directory, so the committed seeds stay as they are.
  # Standard error is closed for the target: the analysis logs every stage there.
  if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/$target/" \
      "$work/$target/corpus" $(seeds_of "$target") >"$work/$target/log" 2>&1; then
    tail -n 60 "$work/$target/log"
    echo "fuzz_$target failed; its input is in $work/$target/"
    exit 1
  fi
  echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$work/$target/log") in ${seconds}s"
done
rm -rf "$work"
