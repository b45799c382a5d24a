#!/usr/bin/env bash
# Click timing on a private Xvfb: a program of one left click with wait 1,
# played by Klikomat --play for CLICKS ticks (default 61: a minute of
# periods), against xdotool click --repeat CLICKS --delay 1000 in the same
# run. Prints, as a full-screen window receives the presses: the mean
# press-to-press period and its error from 1000 ms, the standard deviation,
# the worst single period, the drift (first to last press, less the time the
# waits give) and the CPU time each tool used per click. The window plays the
# same program next (Start pressed with the keyboard). Then the player again on
# a private headless sway through the wlroots backend, received by a native
# Wayland surface; last, through the remote-desktop portal on a private
# headless mutter (bench/portal_timing.sh), this system's and GNOME 48's of
# Debian 13 (scripts/trixie_root.sh, as root), whose portal offers the input
# stream (libei): there with it and without. Between the X11 rows and sway,
# the gap from each event's start to the next one's on the extension block's
# 500 ms waits, after a click, a double click, a held double click and a drag,
# side by side. Measures only; it never passes or fails on the figures.
#
# Usage: bench/click_timing.sh [BUILD_DIR] [CLICKS]   (default: build, 61)
# With REFERENCE=/path/to/another/Klikomat, that build is measured as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
clicks=${2:-61}

if [ ! -x "$build/Klikomat" ] || [ ! -x "$build/tests/x11/click_recorder" ] || [ ! -x "$build/bench/map_watcher" ] ||
   [ ! -x "$build/tests/wayland/wayland_click_recorder" ] ||
   [ ! -x "$build/tests/portal/mutter_answer" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" \
    --target Klikomat click_recorder map_watcher wayland_click_recorder mutter_answer >/dev/null
fi
klikomat=$build/Klikomat
recorder=$build/tests/x11/click_recorder
watcher=$build/bench/map_watcher
command -v xdotool >/dev/null || { echo "xdotool is missing (Debian package xdotool)" >&2; exit 1; }
command -v sway >/dev/null || { echo "sway is missing (Debian package sway)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
sway_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private server on a free display number, reported once it is ready.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")

# Event 1: left click at 512, 384, enabled, wait 1; every other event disabled.
{
  printf '512\r\r\n384\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n'
} >"$work/one_click.klk"

# On the extension block's timing, each 500 ms: a left click at 200, 200, a left
# double click at 400, 200, a right double click held 100 ms at 600, 200 and a
# left drag held 100 ms from 200, 500 to 600, 500. Each should start the next
# event 500 ms after its own start, however long its burst.
{
  printf '200\r\r\n200\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  printf '400\r\r\n200\r\r\n1\r\r\n1\r\r\n1\r\r\n'
  printf '600\r\r\n200\r\r\n1\r\r\n1\r\r\n3\r\r\n'
  printf '200\r\r\n500\r\r\n1\r\r\n1\r\r\n4\r\r\n'
  for _ in $(seq 5 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n[Klikomat extensions 1]\r\r\n'
  printf '%s\r\r\n' event.1.wait_ms=500 event.2.wait_ms=500 event.3.wait_ms=500 event.3.hold_ms=100 \
    event.4.wait_ms=500 event.4.hold_ms=100 event.4.action=left-drag event.4.to_x=600 event.4.to_y=500
} >"$work/bursts.klk"
# A round of it is four events; enough rounds for about as many gaps as clicks.
rounds=$(( (clicks + 3) / 4 ))

# report, start_recorder, stop_recorder and measure (they use $work,
# $clicks and $recorder).
. bench/timing_rows.sh

# measure_window: the same program played by the window, Start pressed with
# the keyboard (openbox gives the window the focus; the recorder covers it).
measure_window() {
  local map pid
  openbox --sm-disable >/dev/null 2>&1 &
  local openbox_pid=$!
  sleep 1
  read -r map pid < <("$watcher" --keep "$klikomat" "$work/one_click.klk")
  sleep 1
  start_recorder
  xdotool key space
  while [ "$(grep -c '^press' "$work/events")" -lt "$clicks" ] && kill -0 "$recorder_pid" 2>/dev/null; do
    sleep 0.2
  done
  stop_recorder
  kill "$pid" "$openbox_pid" 2>/dev/null || true
  report window -
}

echo "Conditions: Xvfb 1024x768 on $DISPLAY, $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), Linux $(uname -r), $(date -u +%Y-%m-%d)"
echo "Load average $(cut -d' ' -f1-3 /proc/loadavg) before the run."
echo "Press-to-press periods over $clicks clicks as received by a full-screen X window (ms);"
echo "targets for Klikomat: mean error <= 0.1 ms and drift <= 5 ms, both below xdotool's; the hold asked is 10 ms."
printf "%-10s %7s %10s %10s %8s %14s %10s %13s %16s\n" tool presses mean "mean error" stddev "worst |p-1000|" drift \
  "CPU ms/click" "hold ms (min-max)"
measure Klikomat "$klikomat" --play "$work/one_click.klk" --ticks "$clicks"
if [ -n "${REFERENCE:-}" ]; then
  measure reference "$REFERENCE" --play "$work/one_click.klk" --ticks "$clicks"
fi
measure xdotool xdotool click --repeat "$clicks" --delay 1000 1
measure_window

# measure_gaps NAME KLIKOMAT: plays bursts.klk for its rounds and one click
# more (which ends the last drag's gap) and prints the gaps after each burst.
# Per round: 2 presses and releases for the click, 4 for each double click, 2
# for the drag.
measure_gaps() {
  start_recorder $((12 * rounds + 2))
  "$2" --play "$work/bursts.klk" --ticks $((4 * rounds + 1)) >/dev/null 2>&1
  stop_recorder
  report_gaps "$1"
}
echo "Start-to-start gaps on the extension block's timing (event.N.wait_ms=500), $rounds of each, as the window receives"
echo "the first press of each event: mean (error from 500, worst |gap-500|) in ms; the target is 500 for every burst."
printf "%-10s %24s %24s %24s %24s\n" tool click "double click" "double click held 100" "drag held 100"
measure_gaps Klikomat "$klikomat"
if [ -n "${REFERENCE:-}" ]; then
  measure_gaps reference "$REFERENCE"
fi

# A private headless sway (Xwayland off) in a runtime folder of its own; as
# root it runs in a user namespace, since sway will not run as root.
mkdir -m 700 "$work/run"
printf 'xwayland disable\ndefault_border none\noutput HEADLESS-1 resolution 1024x768 position 0,0\n' >"$work/sway.conf"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(unshare --user --map-user=1000)
XDG_RUNTIME_DIR=$work/run SWAYSOCK=$work/run/sway-ipc.sock WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 200); do
  SWAYSOCK=$work/run/sway-ipc.sock swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.05
done
export XDG_RUNTIME_DIR=$work/run WAYLAND_DISPLAY=wayland-1
unset DISPLAY
echo "Same on headless sway $(sway --version | awk '{print $3}') 1024x768 (pixman), wlroots backend, received by a native Wayland surface:"
recorder=$build/tests/wayland/wayland_click_recorder
measure wlroots "$klikomat" --play "$work/one_click.klk" --ticks "$clicks"

# Last, the portal on a private headless mutter of this system and, where
# the Debian 13 system of scripts/trixie_root.sh can be made, on GNOME 48,
# whose portal offers the input stream: there both ways the events travel.
unset XDG_RUNTIME_DIR WAYLAND_DISPLAY
bench/portal_timing.sh "$build" "$clicks"
status=0
scripts/trixie_root.sh run --bind "$PWD" -- bench/portal_timing.sh "$build" "$clicks" 2>/dev/null || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || echo "The Debian 13 run failed (status $status)."
