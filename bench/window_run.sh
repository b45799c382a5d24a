#!/usr/bin/env bash
# Opens Klikomat's window on a program, presses Start (it has the focus when
# the window opens) and closes the window once SECONDS are up, a little after
# the run's time. The benches' way to play a program in the window.
# Usage: bench/window_run.sh KLIKOMAT FILE SECONDS
set -euo pipefail
"$1" "$2" &
window=$(xdotool search --sync --name '^Klikomat ')
xdotool windowfocus --sync "$window" key space
sleep $(($3 + 2))
kill %1
wait
