#!/usr/bin/env bash
# Installs whatever the build and the tests need and is missing; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(cmake g++ pkg-config ccache git nlohmann-json3-dev libtomlplusplus-dev libfmt-dev
                 libre2-dev libabsl-dev libmimalloc-dev libgtest-dev libgmock-dev libbenchmark-dev chromium clang libclang-rt-14-dev)
missing=()
for package in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
command -v npm >/dev/null || missing+=(nodejs npm)
python3 -c "import jsonschema" 2>/dev/null || missing+=(python3-jsonschema)
python3 -c "import yaml" 2>/dev/null || missing+=(python3-yaml)
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
stamp=node_modules/.quorvix-lock-sha256
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
  npm ci --ignore-scripts --no-audit --no-fund
  echo "$lock_sum" > "$stamp"
fi
