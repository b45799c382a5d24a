#!/usr/bin/env bash
# Runs a Windows test program (through the emulator given first) with a hand
# on the X server that Wine draws on: the program asks for pointer input by
# writing xdotool's arguments, after the DISPLAY line, to the file
# $KLIKOMAT_OUTSIDE_POINTER/request (Z:\... from inside Wine), and waits until
# the file is gone. The input comes through XTest, as a real mouse's does,
# not through SendInput inside Wine.
#   outside_pointer.sh EMULATOR PROGRAM [ARGUMENTS...]
set -euo pipefail

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export KLIKOMAT_OUTSIDE_POINTER=$dir

"$@" &
program=$!
while kill -0 "$program" 2>/dev/null; do
  if [ -f "$dir/request" ]; then
    { read -r display; read -r -a words; } <"$dir/request"
    DISPLAY=$display xdotool "${words[@]}" || echo "xdotool ${words[*]} failed" >&2
    rm -f "$dir/request"
  fi
  sleep 0.02
done
status=0
wait "$program" || status=$?
exit "$status"
