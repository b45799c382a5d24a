#!/usr/bin/env bash
# Klikomat started as ./run.sh starts it, on a machine with no desktop session:
# no session bus and no way to launch one. Opening and closing a file dialog
# must leave the terminal clean (GTK would warn for every dialog setting).
# Usage: session_settings_test.sh PATH_TO_KLIKOMAT
set -euo pipefail
klikomat=$1
cd "$(dirname "$0")/../.."

unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=/nonexistent
. scripts/virtual_display.sh
start_virtual_display
settings_in_memory_without_session_bus

errors=$(mktemp)
trap 'rm -f "$errors"; kill $VIRTUAL_DISPLAY_PIDS 2>/dev/null' EXIT
# No PATH: a bus cannot be launched for the display either.
env PATH=/nonexistent "$klikomat" 2>"$errors" &
pid=$!
xdotool search --sync --onlyvisible --name '^Klikomat 1.0$' >/dev/null
xdotool key alt+f l
dialog=$(timeout 15 xdotool search --sync --onlyvisible --name '^Open$' | head -n1)
xdotool key --window "$dialog" Escape
sleep 1
kill "$pid"
wait "$pid" || true

if [ -s "$errors" ]; then
  echo "Klikomat wrote to the terminal:" >&2
  cat "$errors" >&2
  exit 1
fi
echo "The file dialog opened (window $dialog) and closed; nothing was written to the terminal."
