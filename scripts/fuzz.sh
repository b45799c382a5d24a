#!/usr/bin/env bash
# Runs the two fuzz targets of build-asan/ (scripts/sanitize.sh builds them)
# side by side for SECONDS each (default 60), starting from the seed corpus in
# tests/fuzz/corpus and the inputs earlier runs found (build-asan/fuzz/).
# Prints executions per second; fails when a target finds a crash, a leak or a
# round trip that does not hold, and names the input that did it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sanitizer_env.sh
seconds=${1:-60}
targets=(configuration_reader command_line)

for target in "${targets[@]}"; do
  [ -x "build-asan/tests/fuzz/${target}_fuzz" ] || { echo "No build-asan/tests/fuzz/${target}_fuzz: run scripts/sanitize.sh first." >&2; exit 1; }
done

pids=()
for target in "${targets[@]}"; do
  work="build-asan/fuzz/$target"
  mkdir -p "$work/corpus" "$work/crashes"
  "build-asan/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$work/crashes/" "$work/corpus" "tests/fuzz/corpus/$target" >"$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  work="build-asan/fuzz/$target"
  if wait "${pids[$i]}"; then
    runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$work/log")
    rate=$(awk '/stat::average_exec_per_sec/ { print $2 }' "$work/log")
    coverage=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1)
    echo "fuzz $target: $runs executions in $seconds s, $rate exec/s, $coverage, corpus $(ls "$work/corpus" | wc -l) inputs"
  else
    status=1
    tail -40 "$work/log"
    echo "fuzz $target FAILED; the input is in $work/crashes/." >&2
    echo "Once the fault is fixed, add that input to tests/fuzz/corpus/$target/." >&2
  fi
done
exit $status
