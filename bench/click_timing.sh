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
# Wayland surface; last, on a private headless mutter through the
# remote-desktop portal (the test desktop of tests/support/mutter_desktop.sh,
# its question answered by mutter_answer). Measures only; it never passes or
# fails on the figures.
#
# Usage: bench/click_timing.sh [BUILD_DIR] [CLICKS]   (default: build, 61)
# With REFERENCE=/path/to/another/Klikomat, that build is measured as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
clicks=${2:-61}

if [ ! -x "$build/Klikomat" ] || [ ! -x "$build/tests/e2e/click_recorder" ] || [ ! -x "$build/bench/map_watcher" ] ||
   [ ! -x "$build/tests/wayland/wayland_click_recorder" ] || [ ! -x "$build/tests/portal/xdg_click_recorder" ] ||
   [ ! -x "$build/tests/portal/mutter_answer" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" \
    --target Klikomat click_recorder map_watcher wayland_click_recorder xdg_click_recorder mutter_answer >/dev/null
fi
klikomat=$build/Klikomat
recorder=$build/tests/e2e/click_recorder
watcher=$build/bench/map_watcher
command -v xdotool >/dev/null || { echo "xdotool is missing (Debian package xdotool)" >&2; exit 1; }
command -v sway >/dev/null || { echo "sway is missing (Debian package sway)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
sway_pid=
mutter_pid=
answer_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
  # Closing their input ends the answering pointer and the mutter desktop.
  exec 8>&- 9>&-
  [ -n "$answer_pid" ] && wait "$answer_pid" 2>/dev/null
  [ -n "$mutter_pid" ] && wait "$mutter_pid" 2>/dev/null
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

# report NAME CPU_SECONDS: prints a row from the presses in $work/events; CPU
# is "USER SYSTEM" in seconds, or "-" when not measured.
report() {
  awk -v name="$1" -v clicks="$clicks" -v cpu="$2" '
    $1 == "press" { t[n++] = $6 / 1000.0; pressedAt = $5; pressed = 1 }
    # The hold as the target sees it: its release less its press, in the
    # server'"'"'s (compositor'"'"'s) milliseconds.
    $1 == "release" && pressed {
      h = $5 - pressedAt; pressed = 0; hsum += h; hn++
      if (hn == 1 || h < hmin) hmin = h
      if (hn == 1 || h > hmax) hmax = h
    }
    END {
      if (n < 2) { printf "%-10s only %d presses recorded\n", name, n; exit }
      for (i = 1; i < n; i++) { p = t[i] - t[i-1]; sum += p; period[i] = p }
      mean = sum / (n - 1)
      for (i = 1; i < n; i++) {
        d = period[i] - mean; var += d * d
        w = period[i] - 1000; if (w < 0) w = -w; if (w > worst) worst = w
      }
      split(cpu, c, " ")
      printf "%-10s %7d %10.3f %+10.3f %8.3f %14.3f %+10.2f %13s %16s\n", name, n, mean, mean - 1000,
             sqrt(var / (n - 1)), worst, t[n-1] - t[0] - 1000 * (n - 1),
             cpu == "-" ? "-" : sprintf("%.3f", (c[1] + c[2]) * 1000 / clicks),
             hn == 0 ? "-" : sprintf("%.1f (%d-%d)", hsum / hn, hmin, hmax)
    }' "$work/events"
}

# start_recorder: a full-screen window on top that records the presses.
start_recorder() {
  "$recorder" --events $((clicks * 2)) >"$work/events" &
  recorder_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/events" 2>/dev/null && break; sleep 0.05; done
}
stop_recorder() {
  for _ in $(seq 100); do kill -0 "$recorder_pid" 2>/dev/null || break; sleep 0.05; done
  kill "$recorder_pid" 2>/dev/null || true
  wait "$recorder_pid" 2>/dev/null || true
}

# measure NAME COMMAND...: records the clicks COMMAND makes and prints a row.
measure() {
  local name=$1
  shift
  start_recorder
  local TIMEFORMAT='%3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>"$work/cpu"
  stop_recorder
  report "$name" "$(cat "$work/cpu")"
}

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

# A private headless mutter with PipeWire and the portals, stopped when its
# input (fd 9) closes. The portal asks before the first click: the answering
# pointer waits for the question (the recorder loses the focus to it), says
# yes, and stays until fd 8 closes, since mutter drops the next press of the
# other pointers when one goes.
mkfifo "$work/mutter_in" "$work/answer_in"
tests/support/mutter_desktop.sh "$work/mutter" <"$work/mutter_in" >"$work/mutter_out" &
mutter_pid=$!
exec 9>"$work/mutter_in"
for _ in $(seq 600); do grep -q ready "$work/mutter_out" 2>/dev/null && break; sleep 0.05; done
export XDG_RUNTIME_DIR=$work/mutter DBUS_SESSION_BUS_ADDRESS=unix:path=$work/mutter/bus WAYLAND_DISPLAY=klk-wl \
  XDG_CURRENT_DESKTOP=GNOME XDG_STATE_HOME=$work/state
(
  for _ in $(seq 600); do grep -q deactivated "$work/events" 2>/dev/null && break; sleep 0.05; done
  exec "$build/tests/portal/mutter_answer" allow <"$work/answer_in" >/dev/null 9>&-
) &
answer_pid=$!
exec 8<>"$work/answer_in"
echo "Same on headless mutter $(mutter --version | awk 'NR==1{print $2}') 1024x768, portal backend (time to answer included in CPU only), received by a native Wayland window:"
recorder=$build/tests/portal/xdg_click_recorder
measure portal "$klikomat" --play "$work/one_click.klk" --ticks "$clicks"
