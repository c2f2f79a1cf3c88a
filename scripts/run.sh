#!/usr/bin/env bash
# Builds the program and starts it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target luminaris
exec build/default/shell/luminaris "$@"
