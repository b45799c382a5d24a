#!/usr/bin/env bash
# Key to first click: the time from a run key's press to the first click it
# starts, beside the time from the window's Start button (pressed with the
# space bar) to its first click, all measured in the same run, ROUNDS times
# each, the kinds taking turns. On a private Xvfb with openbox: Klikomat --play
# --toggle-key F9 and a tap of F9, --play --hold-key F10 and F10 held,
# Klikomat --toggle run from a shell, and the window. Then on a private
# headless sway (Xwayland off), where the player grabs no key: F6, bound in
# sway's configuration to exec Klikomat --toggle, pressed on a virtual
# keyboard; Klikomat --toggle run from a shell; the window; and, to show
# where the key's time goes, F7 pressed to the start of the command sway runs
# for it, beside the same command started by sh -c without sway. A first
# round of each is a warm-up, not counted.
#
# Each run starts paused and once ready (its "Paused:" line said, the window
# mapped with the focus), a recorder is put over the screen and the key sent
# by bench/key_stamp.cpp, which reads the monotonic clock just before it goes
# out. The click's time is the one at which the recorder received it on the
# same clock (tests/x11/click_recorder, tests/wayland/wayland_click_recorder).
# On X11 the server stamps both the key's press and the button's, so those
# stamps give the figure a second time, in whole milliseconds. Prints
# minimum, median and maximum per kind; measures only, it never passes or
# fails on the figures.
#
# Usage: bench/key_to_click.sh [BUILD_DIR] [ROUNDS]   (default: build, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-20}

klikomat=$build/Klikomat
stamp=$build/bench/key_stamp

# wait_for FILE PATTERN [PID]: until a line of FILE matches PATTERN, 30 s at
# most, or until process PID, which writes it, has ended.
wait_for() {
  for _ in $(seq 600); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    if [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null; then
      grep -q -- "$2" "$1" 2>/dev/null && return 0
      echo "key_to_click: $(basename "$1") ended before a line '$2'" >&2
      return 1
    fi
    sleep 0.05
  done
  echo "key_to_click: no line '$2' in $(basename "$1") after 30 s" >&2
  return 1
}

# stop PID...: ends each process (SIGTERM) and waits for it; empty ones are skipped.
stop() {
  for pid in "$@"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
# The player or window of the trial under way, and its recorder.
trial_pid=
recorder_pid=

# start_recorder: a recorder over the screen, ending after a press and its
# release; ready once it says so.
start_recorder() {
  "$recorder" --events 2 >"$work/events" 2>/dev/null &
  recorder_pid=$!
  wait_for "$work/events" '^ready' "$recorder_pid"
}

# missed KIND: a trial that gave no figure, counted; what the player or the
# window said on its error stream, if anything, is shown.
missed() {
  echo "$1 missed" >>"$samples"
  if [ -s "$work/trial.err" ]; then
    echo "key_to_click: $1: $(tail -n 1 "$work/trial.err")" >&2
  fi
  return 0
}

# note KIND: the sample of the trial just made, from the key's stamp in
# $work/key ("SERVER_MS LOCAL_US", SERVER_MS "-" where there is none) and
# the recorder's first press ("press BUTTON X Y SERVER_MS RECEIVED_US").
note() {
  wait_for "$work/events" '^press' "$recorder_pid" || { missed "$1"; return 0; }
  local key_ms='' key_us='' click_ms click_us
  read -r key_ms key_us <"$work/key" || true
  [ -n "$key_us" ] || { missed "$1"; return 0; }
  read -r _ _ _ _ click_ms click_us < <(grep -m 1 '^press' "$work/events")
  local ms=-
  [ "$key_ms" != - ] && ms=$((click_ms - key_ms))
  echo "$1 $((click_us - key_us)) $ms" >>"$samples"
}

# player_trial KIND SENDER... -- PLAYER_OPTIONS...: a --play run waiting for
# its key, the key sent by the command SENDER once it is ready (its output:
# the key's stamp), the first click noted.
player_trial() {
  local kind=$1 sender=()
  shift
  while [ "$1" != -- ]; do sender+=("$1"); shift; done
  shift
  "$klikomat" --play "$work/one_click.klk" "$@" >"$work/player" 2>"$work/trial.err" &
  trial_pid=$!
  if wait_for "$work/player" '^Paused: ' "$trial_pid" && start_recorder; then
    "${sender[@]}" >"$work/key" 2>>"$work/trial.err" || true
    note "$kind"
  else
    missed "$kind"
  fi
  stop "$trial_pid" "$recorder_pid"
  trial_pid='' recorder_pid=''
}

# window_ready_x11 PID, window_ready_sway PID: once the window of that
# process is shown with the focus.
window_ready_x11() {
  local id
  id=$(timeout 30 xdotool search --sync --limit 1 --all --pid "$1" --name '^Klikomat ') || return 1
  timeout 30 xdotool windowfocus --sync "$id"
}
window_ready_sway() {
  for _ in $(seq 600); do
    # A command on criteria that match nothing fails.
    swaymsg "[pid=$1 con_id=__focused__ title=\"^Klikomat \"] nop" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# window_trial KIND READY SENDER...: the window on the program,
# Start (which has the focus) pressed with the space bar, the first click noted.
window_trial() {
  local kind=$1 ready=$2
  shift 2
  "$klikomat" "$work/one_click.klk" >/dev/null 2>"$work/trial.err" &
  trial_pid=$!
  if "$ready" "$trial_pid" && start_recorder; then
    "$@" >"$work/key" 2>>"$work/trial.err" || true
    note "$kind"
  else
    missed "$kind"
  fi
  stop "$trial_pid" "$recorder_pid"
  trial_pid='' recorder_pid=''
}

# bound_trial KIND: F7, bound to a command that says when it started, pressed
# on sway; noted is the time to that start (where the key's own path ends).
bound_trial() {
  : >"$work/bound"
  sway_key 65 >"$work/key" || true
  local key_us='' started_us=''
  read -r _ key_us <"$work/key" || true
  wait_for "$work/bound" . && read -r _ started_us <"$work/bound"
  if [ -n "$key_us" ] && [ -n "$started_us" ]; then
    echo "$1 $((started_us - key_us)) -" >>"$samples"
  else
    : >"$work/trial.err"
    missed "$1"
  fi
}

# shell_trial KIND: the same command started by sh -c from a process that
# says when it ran it, as sway's exec does, without sway: the command's own
# start, to set beside bound_trial's figure.
shell_trial() {
  "$stamp" exec sh -c "'$stamp' exec true" >"$work/shell" 2>/dev/null || true
  local ran_us started_us
  { read -r _ ran_us && read -r _ started_us; } <"$work/shell" || true
  if [ -n "${ran_us:-}" ] && [ -n "${started_us:-}" ]; then
    echo "$1 $((started_us - ran_us)) -" >>"$samples"
  else
    : >"$work/trial.err"
    missed "$1"
  fi
}

# The X11 rounds, on the private Xvfb the launcher below gives them. The first
# round is a warm-up (the first GTK program on a fresh server probes OpenGL),
# not counted.
if [ -n "${KEY_TO_CLICK_WORK:-}" ]; then
  work=$KEY_TO_CLICK_WORK
  recorder=$build/tests/x11/click_recorder
  trap 'stop "$trial_pid" "$recorder_pid"' EXIT
  for round in $(seq 0 "$rounds"); do
    samples=$work/samples
    [ "$round" -eq 0 ] && samples=$work/warm-up
    player_trial "x11-toggle" "$stamp" x11 tap F9 -- --toggle-key F9
    player_trial "x11-hold" "$stamp" x11 press F10 -- --hold-key F10
    "$stamp" x11 release F10 >/dev/null || true
    player_trial "x11-verb" "$stamp" exec "$klikomat" --toggle -- --toggle-key F9
    window_trial "x11-window" window_ready_x11 "$stamp" x11 tap space
  done
  exit 0
fi

if [ ! -x "$klikomat" ] || [ ! -x "$stamp" ] || [ ! -x "$build/tests/x11/click_recorder" ] ||
   [ ! -x "$build/tests/wayland/wayland_click_recorder" ] || [ ! -x "$build/tests/test_desktop" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" \
    --target Klikomat klikomat-window key_stamp click_recorder wayland_click_recorder test_desktop >/dev/null
fi
if ! command -v xdotool >/dev/null || ! command -v sway >/dev/null || ! command -v openbox >/dev/null; then
  scripts/ensure_packages.sh
fi

work=$(mktemp -d)
sway_pid=
keyboard_pid=
cleanup() {
  stop "$trial_pid" "$recorder_pid" "$keyboard_pid" "$sway_pid"
  rm -rf "$work"
}
trap cleanup EXIT
# The window's keys and places are the user's settings: a folder of the bench's own.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
: >"$work/samples"

# Event 1: left click at 512, 384 (under the window, which opens in the
# middle: the recorder covers both), wait 60 s so that the first click is the
# run's only one; every other event disabled.
{
  printf '512\r\r\n384\r\r\n1\r\r\n60\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n'
} >"$work/one_click.klk"

echo "Conditions: $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), Linux $(uname -r), $(date -u +%Y-%m-%d)"
echo "Load average $(cut -d' ' -f1-3 /proc/loadavg) before the run; $rounds rounds, the kinds taking turns."

KEY_TO_CLICK_WORK=$work "$build/tests/test_desktop" xvfb 1024x768 --openbox -- bench/key_to_click.sh "$build" "$rounds"

# A private headless sway (Xwayland off) in a runtime folder of its own, F6
# bound to the verb; as root in a user namespace, since sway will not run as
# root.
mkdir -m 700 "$work/run"
{
  printf 'xwayland disable\ndefault_border none\noutput HEADLESS-1 resolution 1024x768 position 0,0\n'
  printf 'bindsym --no-repeat F6 exec %s --toggle\n' "$(cd "$build" && pwd)/Klikomat"
  printf 'bindsym --no-repeat F7 exec %s exec true >%s\n' "$(cd "$build" && pwd)/bench/key_stamp" "$work/bound"
} >"$work/sway.conf"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(unshare --user --map-user=1000)
(unset DISPLAY WAYLAND_DISPLAY
 exec env XDG_RUNTIME_DIR="$work/run" SWAYSOCK="$work/run/sway-ipc.sock" WLR_BACKENDS=headless \
   WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1) &
sway_pid=$!
for try in $(seq 600); do
  SWAYSOCK=$work/run/sway-ipc.sock swaymsg -t get_outputs >/dev/null 2>&1 && break
  if [ "$try" -eq 600 ] || ! kill -0 "$sway_pid" 2>/dev/null; then
    echo "sway did not start:" >&2
    cat "$work/sway.log" >&2
    exit 1
  fi
  sleep 0.05
done
export XDG_RUNTIME_DIR=$work/run WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$work/run/sway-ipc.sock
unset DISPLAY
recorder=$build/tests/wayland/wayland_click_recorder
# The bench's keyboard, there before any client comes, as a real one would
# be: clients bind their keyboard when the seat has one.
mkfifo "$work/keys"
"$stamp" wayland <"$work/keys" >"$work/keyboard" 2>/dev/null &
keyboard_pid=$!
exec 3>"$work/keys"
wait_for "$work/keyboard" '^ready' "$keyboard_pid"
taps=0
# sway_key EVDEV_CODE: taps that key; prints the keyboard's "- LOCAL_US" line.
sway_key() {
  taps=$((taps + 1))
  echo "$1" >&3
  for _ in $(seq 600); do
    if [ "$(grep -c '^- ' "$work/keyboard")" -ge "$taps" ]; then
      grep '^- ' "$work/keyboard" | sed -n "${taps}p"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
# Evdev codes: F6 is 64, F7 65, the space bar 57. The first round is a warm-up.
for round in $(seq 0 "$rounds"); do
  samples=$work/samples
  [ "$round" -eq 0 ] && samples=$work/warm-up
  player_trial "sway-key" sway_key 64 -- --toggle-key F9
  bound_trial "sway-bound"
  shell_trial "shell-bound"
  player_trial "sway-verb" "$stamp" exec "$klikomat" --toggle -- --toggle-key F9
  window_trial "sway-window" window_ready_sway sway_key 57
done
exec 3>&-

echo "Key press to first click, ms: as the recorder received the click, on the clock the key was"
echo "sent by; on X11 also by the server's stamps of both (whole ms). The goal for the keys: under 10 ms."
printf "%-58s %5s %24s %24s\n" "" clicks "min / median / max" "server stamps"
summary() {
  awk -v kind="$1" -v label="$2" '
    BEGIN { n = 0 }
    $1 == kind && $2 == "missed" { missed++ }
    $1 == kind && $2 != "missed" { us[n] = $2; ms[n] = $3; n++ }
    function sort(a, count,   i, j, t) {
      for (i = 1; i < count; i++) for (j = i; j > 0 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    }
    function median(a, count) { return count % 2 ? a[(count - 1) / 2] : (a[count / 2 - 1] + a[count / 2]) / 2 }
    END {
      if (n == 0) { printf "%-58s %5d %24s %24s  (%d missed)\n", label, 0, "-", "-", missed; exit }
      sort(us, n)
      figures = sprintf("%.2f / %.2f / %.2f", us[0] / 1000, median(us, n) / 1000, us[n - 1] / 1000)
      stamps = "-"
      if (ms[0] != "-") { sort(ms, n); stamps = sprintf("%d / %g / %d", ms[0], median(ms, n), ms[n - 1]) }
      printf "%-58s %5d %24s %24s%s\n", label, n, figures, stamps, missed ? sprintf("  (%d missed)", missed) : ""
    }' "$work/samples"
}
summary x11-toggle "x11: --play --toggle-key F9, F9 tapped"
summary x11-hold "x11: --play --hold-key F10, F10 pressed"
summary x11-verb "x11: --play --toggle-key F9, Klikomat --toggle run"
summary x11-window "x11: the window, Start by the space bar (reference)"
summary sway-key "sway: --play, F6 bound to exec Klikomat --toggle, pressed"
summary sway-verb "sway: --play, Klikomat --toggle run"
summary sway-bound "sway: F7 pressed to the start of a command bound to it"
summary shell-bound "the same command run by sh -c, without sway"
summary sway-window "sway: the window, Start by the space bar (reference)"
