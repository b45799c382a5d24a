#!/usr/bin/env bash
# Measures the main window: time from launch to the window being mapped, CPU
# used over 10 idle seconds after start-up, and peak resident memory. Prints
# figures only. Usage: bench/window.sh [BUILD_DIR] [LAUNCHES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
launches=${2:-5}
klikomat="$build/Klikomat"
[ -x "$klikomat" ] || { echo "No $klikomat: build first (./test.sh or scripts/build.sh)." >&2; exit 1; }

. scripts/virtual_display.sh
start_virtual_display 1024x768x24

now_ms() { date +%s%3N; }

map_times=()
for _ in $(seq "$launches"); do
  start=$(now_ms)
  "$klikomat" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Klikomat 1.0$' >/dev/null 2>&1; do sleep 0.002; done
  map_times+=($(( $(now_ms) - start )))
  kill $pid; wait $pid 2>/dev/null || true
  sleep 0.3
done

"$klikomat" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --name '^Klikomat 1.0$' >/dev/null 2>&1; do sleep 0.01; done
sleep 2
# Nanoseconds the process has run, all threads, from the scheduler's accounts.
cpu_ns() {
  local total=0 thread
  for thread in /proc/$pid/task/*/schedstat; do
    total=$(( total + $(awk '{ print $1 }' "$thread") ))
  done
  echo $total
}
before=$(cpu_ns)
sleep 10
after=$(cpu_ns)
peak_kb=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
kill $pid; wait $pid 2>/dev/null || true

sorted=($(printf '%s\n' "${map_times[@]}" | sort -n))
echo "Klikomat main window on Xvfb 1024x768 with openbox, $(nproc) cores, build '$build'"
printf 'launch to mapped: min %d ms, median %d ms, max %d ms over %d launches\n' \
  "${sorted[0]}" "${sorted[$(( ${#sorted[@]} / 2 ))]}" "${sorted[-1]}" "$launches"
awk -v ns="$(( after - before ))" \
  'BEGIN { printf "CPU over 10 idle seconds: %.2f %% of one core (%.1f ms)\n", 100 * ns / 1e9 / 10, ns / 1e6 }'
awk -v kb="$peak_kb" 'BEGIN { printf "peak resident memory: %.1f MB\n", kb / 1024 }'
