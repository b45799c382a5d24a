#!/usr/bin/env bash
# Runs the tests that drive a desktop N times (default 3) while busy loops
# keep every core at 100%, as on a CI machine doing other work: the labels
# display, wayland, portal, kde and trixie of the Linux build (build/), and the Windows
# tests under Wine (build-windows/, when it is built). Reports every test that
# failed, by round and name, and exits with 1 if any did. Build first
# (scripts/build.sh, scripts/build_windows.sh); the logs stay in a folder
# named at the end.
#
# Usage: scripts/stress_tests.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS]" >&2; exit 2; }
[ -f build/CTestTestfile.cmake ] || { echo "build/ is not built: run scripts/build.sh first" >&2; exit 2; }

logs=$(mktemp -d "${TMPDIR:-/tmp}/klikomat-stress.XXXXXX")
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
echo "busy loops on $(nproc) cores: ${busy[*]}"

failures=()
# run NAME DIR CTEST_ARGS...: one ctest run; its failed tests go to failures.
run() {
  local name=$1 dir=$2
  shift 2
  local log=$logs/$name.log
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  local status=0
  (cd "$dir" && ctest --output-on-failure -j 2 "$@") >"$log" 2>&1 || status=$?
  local failed=()
  if [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
    mapfile -t failed < <(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log")
  fi
  if [ "$status" -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
    failed=("ctest ended with status $status")
  fi
  for test in "${failed[@]}"; do failures+=("$name: $test"); done
  echo "$name: $(grep -E '^[0-9]+% tests passed' "$log" || echo "ctest ended with status $status")"
}

for round in $(seq "$rounds"); do
  run "round$round-linux" build -L 'display|wayland|portal|kde|trixie'
  if [ -f build-windows/CTestTestfile.cmake ]; then
    run "round$round-windows" build-windows
  fi
done

echo "logs: $logs"
if [ ${#failures[@]} -gt 0 ]; then
  echo "failed under load:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "no failure in $rounds rounds"
