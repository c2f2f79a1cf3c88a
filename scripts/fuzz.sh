#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan and UBSan), replays each seed
# corpus under fuzz/corpus, then fuzzes every target for a fixed time, all
# targets at once. A crash, an abort, a leak or a sanitizer report fails the
# run and leaves the input in build/fuzz/findings. Without clang it says so
# and does nothing.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 45)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzz targets skipped" >&2
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
bin=build/fuzz/fuzz
findings=build/fuzz/findings
rm -rf "$findings" build/fuzz/work
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
# The readers take files: keep the scratch files in memory, not on the disk.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/luminaris-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
pids=()
for t in "${targets[@]}"; do
  (
    # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
    work=build/fuzz/work/$t
    mkdir -p "$work"
    log=build/fuzz/$t.log
    if ! "$bin/$t" -runs=0 "fuzz/corpus/$t" >"$log" 2>&1; then
      echo "=== $t: a seed fails" >&2; tail -40 "$log" >&2; exit 1
    fi
    if ! "$bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$t-" "$work" "fuzz/corpus/$t" >>"$log" 2>&1; then
      echo "=== $t: finding" >&2; tail -60 "$log" >&2; exit 1
    fi
    echo "$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs, no finding"
  ) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
