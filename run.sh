#!/usr/bin/env bash
# Installs what is missing, builds, and starts Klikomat. Without a display (X11
# or Wayland) it starts Klikomat on a virtual one (Xvfb) and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure_packages.sh
scripts/build.sh

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/Klikomat "$@"
fi

. scripts/virtual_display.sh
start_virtual_display
build/Klikomat "$@" &
klikomat=$!
trap 'kill $klikomat $VIRTUAL_DISPLAY_PIDS 2>/dev/null' EXIT INT TERM
screenshot_window "Klikomat 1.0" build/klikomat.png
echo "There is no display here: Klikomat runs on the virtual display $DISPLAY (Xvfb)."
echo "A screenshot of its window is in build/klikomat.png. Press Ctrl-C to stop it."
wait $klikomat
