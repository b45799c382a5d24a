#!/usr/bin/env bash
# Click timing through the remote-desktop portal, as bench/click_timing.sh
# measures the other backends (which runs this last, here and in the Debian 13
# system of scripts/trixie_root.sh): a program of one left click with wait 1,
# played by Klikomat --play for CLICKS ticks on a private headless mutter
# (tests/support/mutter_desktop.sh), the portal's question answered by
# mutter_answer, the presses received by a full-screen native Wayland window.
# Where the portal offers the input stream and libei is installed, the player
# runs twice: through the stream, then with libei hidden (a mount namespace
# of the player's own), through the portal's Notify* calls. Measures only.
#
# Usage: bench/portal_timing.sh BUILD_DIR CLICKS
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/portal_timing.sh BUILD_DIR CLICKS}
clicks=${2:?usage: bench/portal_timing.sh BUILD_DIR CLICKS}
klikomat=$build/Klikomat
# mutter offers no layer-shell: the recorder shows a full-screen window.
recorder=$build/tests/wayland/wayland_click_recorder

work=$(mktemp -d)
mutter_pid=
answer_pid=
# Closing its input ends the mutter desktop; the answering pointer goes
# first (it may still wait for a question that never came). mutter 43 was
# seen to spin on SIGTERM after a run: what still has the desktop's runtime
# folder after 20 s is killed.
stop_desktop() {
  exec 8>&- 9>&-
  if [ -n "$answer_pid" ]; then
    kill "$answer_pid" 2>/dev/null || true
    wait "$answer_pid" 2>/dev/null || true
  fi
  if [ -n "$mutter_pid" ]; then
    for _ in $(seq 200); do kill -0 "$mutter_pid" 2>/dev/null || break; sleep 0.1; done
    local pid
    for pid in $(grep -lsz "^XDG_RUNTIME_DIR=$work/mutter\$" /proc/[0-9]*/environ | cut -d/ -f3); do
      [ "$pid" != "$$" ] && kill -KILL "$pid" 2>/dev/null
    done
    wait "$mutter_pid" 2>/dev/null || true
  fi
  answer_pid= mutter_pid=
}
trap 'stop_desktop; rm -rf "$work"' EXIT

# Event 1: left click at 512, 384, enabled, wait 1; every other event disabled.
{
  printf '512\r\r\n384\r\r\n1\r\r\n1\r\r\n0\r\r\n'
  for _ in $(seq 2 99); do printf '0\r\r\n0\r\r\n0\r\r\n1\r\r\n4\r\r\n'; done
  printf '0\r\r\n'
} >"$work/one_click.klk"

. bench/timing_rows.sh

# measure_on_mutter NAME COMMAND...: a fresh desktop (so the portal asks
# again), the question answered by a pointer that waits for it (the recorder
# loses the focus to it) and stays until the desktop goes, since mutter drops
# the next press of the other pointers when one goes.
measure_on_mutter() {
  rm -rf "$work/mutter" "$work/state" "$work/mutter_in" "$work/answer_in"
  mkfifo "$work/mutter_in" "$work/answer_in"
  tests/support/mutter_desktop.sh "$work/mutter" <"$work/mutter_in" >"$work/mutter_out" &
  mutter_pid=$!
  exec 9>"$work/mutter_in"
  for _ in $(seq 600); do grep -q ready "$work/mutter_out" 2>/dev/null && break; sleep 0.05; done
  local session=(XDG_RUNTIME_DIR="$work/mutter" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/mutter/bus"
    WAYLAND_DISPLAY=klk-wl XDG_CURRENT_DESKTOP=GNOME XDG_STATE_HOME="$work/state")
  (
    for _ in $(seq 600); do grep -q deactivated "$work/events" 2>/dev/null && break; sleep 0.05; done
    exec env "${session[@]}" "$build/tests/portal/mutter_answer" allow <"$work/answer_in" >/dev/null 9>&-
  ) &
  answer_pid=$!
  exec 8<>"$work/answer_in"
  # The recorder and the player on that desktop, this script's own
  # environment untouched.
  (export "${session[@]}" && measure "$@")
  stop_desktop
}

libei=$(realpath -e /usr/lib/x86_64-linux-gnu/libei.so.1 2>/dev/null || true)
. /etc/os-release
version=$(mutter --version | awk 'NR==1{print $2}')
echo "Same on headless mutter $version ($PRETTY_NAME) 1024x768, portal backend (time to answer included in CPU only), received by a native Wayland window:"
if [ -n "$libei" ]; then
  measure_on_mutter portal/ei "$klikomat" --play "$work/one_click.klk" --ticks "$clicks"
  measure_on_mutter portal/bus unshare --mount --propagation private \
    sh -c 'mount --bind /dev/null "$0" && exec "$@"' "$libei" "$klikomat" --play "$work/one_click.klk" --ticks "$clicks"
else
  measure_on_mutter portal "$klikomat" --play "$work/one_click.klk" --ticks "$clicks"
fi
