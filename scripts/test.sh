#!/usr/bin/env bash
# Builds and runs the whole test suite, in the normal build and again under
# AddressSanitizer and UBSan, then replays and runs the fuzz targets for a
# short fixed time (scripts/fuzz.sh). Pass "default", "sanitize" or "fuzz"
# to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
presets=("${@:-default sanitize fuzz}")
read -r -a presets <<<"${presets[*]}"
jobs=$(nproc)
for preset in "${presets[@]}"; do
  if [ "$preset" = fuzz ]; then
    echo "=== fuzz targets ==="
    scripts/fuzz.sh
    continue
  fi
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests ==="
  ctest --preset "$preset" -j "$jobs"
done
