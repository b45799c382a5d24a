#!/usr/bin/env bash
# Click rate on a private Xvfb: a program of one left click with a wait of
# 1 ms and a hold of 0 (event.1.wait_ms=1, event.1.hold_ms=0), played by
# Klikomat --play --for SECONDS, against xdotool click --repeat SECONDS*1000
# --delay 1 in the same run, and the window playing the click at a wait of
# 10 ms; then both again while two busy loops keep both
# cores loaded. A full-screen window of the bench (bench/press_counter.cpp)
# takes the server's time stamp of every press. Prints, per tool and
# condition: the presses, those within SECONDS s of the first, the drift (first
# press to last, less a millisecond per press after the first), the 99th
# percentile and the worst |period - 1 ms|, and the tool's CPU time. Measures
# only; it never passes or fails on the figures.
#
# Usage: bench/click_rate.sh [SECONDS] [BUILD_DIR]   (default: 60, build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build}
clicks=$((seconds * 1000))

if [ ! -x "$build/Klikomat" ] || [ ! -x "$build/bench/press_counter" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target Klikomat press_counter >/dev/null
fi
command -v xdotool >/dev/null || scripts/ensure_packages.sh
klikomat=$build/Klikomat
counter=$build/bench/press_counter

work=$(mktemp -d)
xvfb_pid=
busy_pids=()
cleanup() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private server on a free display number, reported once it is ready.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")

# Event 1: left click at 512, 384, enabled, wait 1 s in the record (the
# millisecond wait rounded up) and 1 ms in the extension block, hold 0.
{
  printf '512\r\r\n384\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n[Klikomat extensions 1]\r\r\nevent.1.wait_ms=1\r\r\nevent.1.hold_ms=0\r\r\n'
} >"$work/one_click.klk"

# The window's run: the same click at 100 a second (wait 10 ms), for a little
# longer than the minute counted (duration in the block), away from the
# window, which opens in the middle of the screen.
{
  printf '900\r\r\n700\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n[Klikomat extensions 1]\r\r\nduration=%s.1\r\r\n' "$seconds"
  printf 'event.1.wait_ms=10\r\r\nevent.1.hold_ms=0\r\r\n'
} >"$work/window_click.klk"

# measure NAME CONDITION [PERIOD] COMMAND...: the presses COMMAND makes, as a row.
measure() {
  local name=$1 condition=$2 period=1
  shift 2
  if [[ $1 =~ ^[0-9]+$ ]]; then period=$1; shift; fi
  local figures
  figures=$("$counter" "$period" "$seconds" -- "$@" 2>/dev/null </dev/null) || true
  read -r presses within drift p99 worst cpu <<<"$figures"
  printf "%-9s %-10s %8s %12s %10s %9s %9s %8s\n" "$name" "$condition" "$presses" "$within" "$drift" "$p99" \
    "$worst" "$cpu"
}

measure_both() {
  # A little longer than the minute counted: the run's first tick comes 30 ms
  # after it starts.
  measure Klikomat "$1" "$klikomat" --play "$work/one_click.klk" --for "$seconds.1"
  measure xdotool "$1" xdotool click --repeat "$clicks" --delay 1 1
  measure "window" "$1" 10 bench/window_run.sh "$klikomat" "$work/window_click.klk" "$seconds"
}

echo "Conditions: Xvfb 1024x768 on $DISPLAY, $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), Linux $(uname -r), $(date -u +%Y-%m-%d)"
echo "Load average $(cut -d' ' -f1-3 /proc/loadavg) before the run."
echo "Klikomat --play --for $seconds (one left click, wait 1 ms, hold 0) against"
echo "xdotool click --repeat $clicks --delay 1 1, and the window's run of the same click at"
echo "wait 10 ms (100 a second); presses by the X server's time stamps (ms)."
printf "%-9s %-10s %8s %12s %10s %9s %9s %8s\n" tool "extra load" presses "within ${seconds} s" drift "p99 |p-1|" \
  "worst" "CPU ms"
measure_both none

# Two busy loops: both cores of the development machines taken.
for _ in 1 2; do
  sh -c 'while :; do :; done' &
  busy_pids+=($!)
done
measure_both "2 loops"
