#!/usr/bin/env bash
# Builds and runs the whole test suite, in the normal build and again under
# AddressSanitizer and UBSan. Pass "default" or "sanitize" to run only one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
presets=("${@:-default sanitize}")
read -r -a presets <<<"${presets[*]}"
jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests ==="
  ctest --preset "$preset" -j "$jobs"
done
