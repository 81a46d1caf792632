#!/usr/bin/env bash
# Builds the program and takes the README's picture of the examples/shop report page again
# (docs/images/shop-page.png); run it whenever the page or the example changes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target quorvix
QUORVIX_BIN="$PWD/build/cli/quorvix" node scripts/page-screenshot.js
