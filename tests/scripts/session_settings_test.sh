#!/usr/bin/env bash
# Klikomat started as ./run.sh starts it, on a machine with no desktop session:
# no session bus and no way to launch one. Opening and closing a file dialog
# must leave the terminal clean (GTK would warn for every dialog setting).
# Usage: test_desktop xvfb WIDTHxHEIGHT --openbox -- session_settings_test.sh PATH_TO_KLIKOMAT
# (the display comes from the tests' launcher, tests/support/test_desktop_main.cpp)
set -euo pipefail
klikomat=$1
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || { echo "session_settings_test.sh runs on the display of test_desktop" >&2; exit 1; }

unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=/nonexistent
. scripts/virtual_display.sh
settings_in_memory_without_session_bus

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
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
