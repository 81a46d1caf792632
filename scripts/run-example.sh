#!/usr/bin/env bash
# Sets up, builds, and runs `quorvix report` on the bundled example project, writing the JSON
# snapshot and the HTML page under build/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target quorvix
build/cli/quorvix report examples/shop \
  --output.json.path build/example/shop.json \
  --output.html.path build/example/shop.html \
  --output.scorecard
