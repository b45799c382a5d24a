#!/usr/bin/env bash
# Installs what is missing, builds, and starts Klikomat. Without a display (X11
# or Wayland) it starts Klikomat on a virtual one (Xvfb) and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure_packages.sh
# Only the program: ./test.sh builds the tests.
scripts/build.sh --target Klikomat

. scripts/virtual_display.sh
settings_in_memory_without_session_bus
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/Klikomat "$@"
fi

start_virtual_display
build/Klikomat "$@" &
klikomat=$!
trap 'kill $klikomat $VIRTUAL_DISPLAY_PIDS 2>/dev/null' EXIT INT TERM
# The window's title is what --version prints.
screenshot_window "$(build/Klikomat --version)" build/klikomat.png
echo "There is no display here: Klikomat runs on the virtual display $DISPLAY (Xvfb)."
echo "A screenshot of its window is in build/klikomat.png. Press Ctrl-C to stop it."
wait $klikomat
