#!/usr/bin/env bash
# The window's run against the player's at short waits, on a private Xvfb: one
# left click with a wait of 1 ms and a hold of 0, played by Klikomat --play
# --for SECONDS and by the window (Start, the same program with a duration of
# SECONDS) in the same run. A full-screen window of the bench
# (bench/press_counter.cpp) takes the server's time stamp of every press.
# Prints, per tool: the presses, those within SECONDS s of the first, how late
# the last press is (first press to last, less a millisecond per press after
# the first), the 99th percentile and the worst |period - 1 ms|, and the CPU
# time. Measures only; it never passes or fails on the figures.
#
# Usage: bench/window_rate.sh [SECONDS] [BUILD_DIR]   (default: 10, build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=${2:-build}

if [ ! -x "$build/Klikomat" ] || [ ! -x "$build/bench/press_counter" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target Klikomat press_counter >/dev/null
fi
command -v xdotool >/dev/null || scripts/ensure_packages.sh
klikomat=$build/Klikomat
counter=$build/bench/press_counter

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")

# Event 1: left click at 900, 700 (away from the window, which opens in the
# middle of the screen), wait 1 ms, hold 0; the window's copy ends itself a
# little after the SECONDS counted (its first tick comes 30 ms after Start).
program() {
  printf '900\r\r\n700\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n[Klikomat extensions 1]\r\r\n'
  [ -n "${1:-}" ] && printf 'duration=%s\r\r\n' "$1"
  printf 'event.1.wait_ms=1\r\r\nevent.1.hold_ms=0\r\r\n'
}
program >"$work/play.klk"
program "$seconds.1" >"$work/window.klk"


measure() {
  local name=$1
  shift
  local figures
  figures=$("$counter" 1 "$seconds" -- "$@" 2>/dev/null </dev/null) || true
  read -r presses within late p99 worst cpu <<<"$figures"
  printf "%-9s %8s %12s %12s %9s %9s %8s\n" "$name" "$presses" "$within" "$late" "$p99" "$worst" "$cpu"
}

echo "Conditions: Xvfb 1024x768 on $DISPLAY, $(nproc) CPUs, Linux $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg)."
echo "One left click, wait 1 ms, hold 0: Klikomat --play --for $seconds.1 and the window's run of $seconds.1 s;"
echo "presses by the X server's time stamps (ms)."
printf "%-9s %8s %12s %12s %9s %9s %8s\n" tool presses "within ${seconds} s" "last late" "p99 |p-1|" worst "CPU ms"
measure "--play" "$klikomat" --play "$work/play.klk" --for "$seconds.1"
measure window bench/window_run.sh "$klikomat" "$work/window.klk" "$seconds"
